/*
 * Paints one sprite as a single fill or glyph call, using the color after tint and opacity.
 * Configure parses the asset's sprite into a fresh value and stores it whole, while SetSprite
 * serves changes at run time and repaints only when the sprite differs.
 */
#include "ui/Image.h"

#include <algorithm>
#include <boost/json.hpp>
#include <charconv>

#include "engine/Fields.h"

namespace tally {

namespace {

// A glyph is written as hex text ("F002", "0xF002", "U+F002") or as a number.
bool ReadGlyph(const boost::json::value& v, uint32_t& out) {
    if (v.is_number()) {
        double d = v.to_number<double>();
        // Written as a negated range so that NaN is refused too; a fraction is dropped by the
        // cast.
        if (!(d >= 0 && d <= 0x10FFFF)) return false;
        out = static_cast<uint32_t>(d);
        return true;
    }
    if (!v.is_string()) return false;
    std::string_view s = v.get_string();
    if (s.starts_with("0x") || s.starts_with("0X") || s.starts_with("U+") || s.starts_with("u+"))
        s.remove_prefix(2);
    uint32_t cp = 0;
    // from_chars takes no prefix, which is why it was cut off above, and stops at the first
    // non-hex character; the ptr test then refuses text such as "F0G2".
    auto res = std::from_chars(s.data(), s.data() + s.size(), cp, 16);
    if (s.empty() || res.ec != std::errc{} || res.ptr != s.data() + s.size() || cp > 0x10FFFF)
        return false;
    out = cp;
    return true;
}

}  // namespace

void Image::SetSprite(const Sprite& sprite) {
    if (sprite_ == sprite) return;
    sprite_ = sprite;
    Invalidate();
}

void Image::Configure(Fields& fields) {
    Graphic::Configure(fields);
    const auto* raw = fields.Raw("sprite");
    if (!raw) return;
    const auto* o = raw->if_object();
    if (!o) {
        fields.Warn("sprite", "expected {\"kind\": ...}");
        return;
    }
    // Starts from the defaults, not from the current sprite: a key left out resets to its default,
    // and an unknown kind paints as a plain rectangle.
    Sprite s;
    if (const auto* kind = o->if_contains("kind")) {
        std::string_view k = kind->is_string() ? std::string_view(kind->get_string()) : "";
        if (k == "rect")
            s.kind = Sprite::Kind::Rect;
        else if (k == "rounded")
            s.kind = Sprite::Kind::Rounded;
        else if (k == "icon")
            s.kind = Sprite::Kind::Icon;
        else
            fields.Warn("sprite", "kind must be \"rect\", \"rounded\" or \"icon\"");
    }
    auto number = [&](const char* key, float& out) {
        if (const auto* v = o->if_contains(key)) {
            if (v->is_number())
                out = std::max(0.f, static_cast<float>(v->to_number<double>()));
            else
                fields.Warn("sprite", std::string(key) + " must be a number");
        }
    };
    number("radius", s.radius);
    number("size", s.size);
    if (const auto* g = o->if_contains("glyph")) {
        if (!ReadGlyph(*g, s.glyph))
            fields.Warn("sprite", "glyph must be a hex code point such as \"F002\"");
    }
    sprite_ = s;
}

void Image::Paint(Painter& painter, const PaintRect& rect, float opacity) {
    Color c = DrawColor(opacity);
    if (c.a <= 0) return;
    switch (sprite_.kind) {
        case Sprite::Kind::Rect:
            painter.FillRect(rect, c);
            break;
        case Sprite::Kind::Rounded:
            painter.FillRoundedRect(rect, sprite_.radius, c);
            break;
        case Sprite::Kind::Icon: {
            // With size 0, a 40 by 24 rectangle gets a glyph of 24.
            float size = sprite_.size > 0 ? sprite_.size : std::min(rect.width, rect.height);
            if (sprite_.glyph) painter.DrawIcon(rect, sprite_.glyph, size, c);
            break;
        }
    }
}

// Rounded corners and glyphs leave gaps, so only a plain rectangle can cover; an opaque color
// painted at opacity 0.5 fails the alpha test.
bool Image::CoversRect(float opacity) const {
    return Shown() && sprite_.kind == Sprite::Kind::Rect && DrawColor(opacity).a >= 1;
}

}  // namespace tally
