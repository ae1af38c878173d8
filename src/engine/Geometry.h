#pragma once
// Plain value types shared by the engine and the toolkit. Layout coordinates are layout units
// with y counting up from the bottom-left corner of the screen; painting converts to the
// painter's top-left origin.
#include <cmath>

namespace tally {

struct Vec2 {
    float x = 0, y = 0;
    friend bool operator==(const Vec2&, const Vec2&) = default;
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // (x, y) is the lower-left corner
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    bool Contains(Vec2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// A color as four floats, red, green, blue and alpha, each from 0 to 1.
struct Color {
    float r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Color&, const Color&) = default;
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    Color operator*(float k) const { return {r * k, g * k, b * k, a * k}; }
    static Color White() { return {1, 1, 1, 1}; }
    static Color Black() { return {0, 0, 0, 1}; }
    static Color Clear() { return {0, 0, 0, 0}; }
};

inline Color Lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// An element's place in its parent: the anchors are fractions (0 to 1) of the parent's
// rectangle for the lower-left and upper-right corners; the offsets move those corners in
// layout units.
struct RectTransform {
    Vec2 anchorMin{0, 0};
    Vec2 anchorMax{1, 1};
    Vec2 offsetMin{0, 0};
    Vec2 offsetMax{0, 0};
    friend bool operator==(const RectTransform&, const RectTransform&) = default;

    Rect Place(const Rect& parent) const {
        float x0 = parent.x + anchorMin.x * parent.width + offsetMin.x;
        float y0 = parent.y + anchorMin.y * parent.height + offsetMin.y;
        float x1 = parent.x + anchorMax.x * parent.width + offsetMax.x;
        float y1 = parent.y + anchorMax.y * parent.height + offsetMax.y;
        return {x0, y0, x1 - x0, y1 - y0};
    }

    enum class Axis { Horizontal, Vertical };
    // Whether the two place an element alike along `axis` (its anchors and offsets there).
    static bool SameAlong(Axis axis, const RectTransform& a, const RectTransform& b) {
        auto along = [axis](const Vec2& v) { return axis == Axis::Horizontal ? v.x : v.y; };
        return along(a.anchorMin) == along(b.anchorMin) &&
               along(a.anchorMax) == along(b.anchorMax) &&
               along(a.offsetMin) == along(b.offsetMin) && along(a.offsetMax) == along(b.offsetMax);
    }
    // This placement with the one along `axis` taken from `from`.
    RectTransform WithAlong(Axis axis, const RectTransform& from) const {
        RectTransform r = *this;
        auto take = [axis](Vec2& to, const Vec2& v) {
            (axis == Axis::Horizontal ? to.x : to.y) = axis == Axis::Horizontal ? v.x : v.y;
        };
        take(r.anchorMin, from.anchorMin);
        take(r.anchorMax, from.anchorMax);
        take(r.offsetMin, from.offsetMin);
        take(r.offsetMax, from.offsetMax);
        return r;
    }
};

}  // namespace tally
