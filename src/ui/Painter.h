#pragma once
// The painter the toolkit draws through. Coordinates here are layout units with the origin at
// the top-left of the window and y counting down (the toolkit converts from its y-up layout);
// the backend scales to device pixels. Fonts are families by name; a family the backend does
// not have falls back to its default text font.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Geometry.h"

namespace tally {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

struct TextStyle {
    std::string fontFamily = "DejaVu Sans";
    float fontSize = 14;
    bool bold = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = false;  // break lines at the rectangle's width
    bool elide = true;  // end a line that does not fit with an ellipsis
};

// Painter-space rectangle: (x, y) is the top-left corner, y counts down.
struct PaintRect {
    float x = 0, y = 0, width = 0, height = 0;
};

class Painter {
public:
    virtual ~Painter() = default;
    // Brackets one paint of the whole screen; a backend that draws into an image opens and
    // closes its device here and clears it to `background`.
    virtual void Begin(Color background) { (void)background; }
    // A paint of one area only: what lies outside `area` keeps what the last paint drew.
    // A backend that cannot keep its image paints everything (the default).
    virtual void BeginArea(Color background, const PaintRect& area) {
        (void)area;
        Begin(background);
    }
    // A paint of several areas at once (none overlapping): by default their bounding box.
    virtual void BeginAreas(Color background, const std::vector<PaintRect>& areas) {
        if (areas.empty()) return Begin(background);
        float x0 = areas[0].x, y0 = areas[0].y, x1 = x0 + areas[0].width, y1 = y0 + areas[0].height;
        for (const PaintRect& a : areas) {
            x0 = std::min(x0, a.x);
            y0 = std::min(y0, a.y);
            x1 = std::max(x1, a.x + a.width);
            y1 = std::max(y1, a.y + a.height);
        }
        BeginArea(background, {x0, y0, x1 - x0, y1 - y0});
    }
    virtual void End() {}
    virtual void FillRect(const PaintRect& rect, Color color) = 0;
    virtual void FillRoundedRect(const PaintRect& rect, float radius, Color color) = 0;
    // Draws `text` (UTF-8; "\n" breaks a line) inside `rect` per the style's alignment. Each
    // line reads in the direction of its first strong letter (Arabic right to left, a Latin
    // name left to right), whatever the interface's direction.
    virtual void DrawText(const PaintRect& rect, std::string_view text, const TextStyle& style,
                          Color color) = 0;
    // One glyph of the icon font, `codepoint` (e.g. 0xF002), centred in `rect` at `size`.
    virtual void DrawIcon(const PaintRect& rect, uint32_t codepoint, float size, Color color) = 0;
    // Pixels (RGBA, rows top down) scaled into `rect`; a backend without pictures skips it.
    virtual void DrawImage(const PaintRect& rect, int width, int height, const std::uint8_t* rgba,
                           float opacity) {
        (void)rect, (void)width, (void)height, (void)rgba, (void)opacity;
    }
    virtual void PushClip(const PaintRect& rect) = 0;
    virtual void PopClip() = 0;
    // Width and height the text takes with `style`, wrapped at `maxWidth` when style.wrap.
    virtual Vec2 MeasureText(std::string_view text, const TextStyle& style, float maxWidth) = 0;
    // Readies, outside a paint, what DrawText(rect, text, style, ...) needs (a backend that
    // shapes text shapes it now), so that the paint that draws it does not wait for it.
    virtual void PrepareText(const PaintRect& rect, std::string_view text, const TextStyle& style) {
        (void)rect, (void)text, (void)style;
    }
    // The box the glyphs of the last text drawn or readied (DrawText, PrepareText) may put ink
    // in, antialiasing included, in painter space; nothing when the backend cannot tell.
    virtual std::optional<PaintRect> LastTextInk() const { return std::nullopt; }
};

}  // namespace tally
