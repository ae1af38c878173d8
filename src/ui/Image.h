#pragma once
// Image: a graphic that fills its rectangle with a sprite: a plain or rounded rectangle, or
// one glyph of the icon font (Material Design Icons 1.6.50), tinted with its color.
// Asset fields: "color", "shown", "raycastTarget", "sprite": {"kind": "rect" | "rounded" |
// "icon", "radius": n, "glyph": "F002", "size": n}.
#include <cstdint>

#include "ui/Graphic.h"

namespace tally {

struct Sprite {
    enum class Kind { Rect, Rounded, Icon };
    Kind kind = Kind::Rect;
    float radius = 0;    // Rounded
    uint32_t glyph = 0;  // Icon: code point in the icon font
    float size = 0;      // Icon: glyph size; 0 fits the rectangle's smaller side
    friend bool operator==(const Sprite&, const Sprite&) = default;
};

class Image : public Graphic {
    TALLY_COMPONENT(Image)
public:
    const Sprite& GetSprite() const { return sprite_; }
    void SetSprite(const Sprite& sprite);
    void Paint(Painter& painter, const PaintRect& rect, float opacity) override;
    bool CoversRect(float opacity) const override;

protected:
    void Configure(Fields& fields) override;

private:
    Sprite sprite_;
};

}  // namespace tally
