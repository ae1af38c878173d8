/*
 * Reads text anchors and icon code points from authored fields, warning about malformed values and
 * returning a fallback or zero instead of failing.
 */
#include "ui/FieldReaders.h"

#include <charconv>
#include <string>

#include "engine/Fields.h"

namespace tally {

namespace {

// The order must match the TextAnchor values, because the index is cast to the enum:
// "MiddleCenter" is index 4.
constexpr std::string_view kAnchorNames[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                             "MiddleLeft", "MiddleCenter", "MiddleRight",
                                             "LowerLeft",  "LowerCenter",  "LowerRight"};

}  // namespace

bool ParseTextAnchor(std::string_view name, TextAnchor& out) {
    for (int i = 0; i < 9; ++i)
        if (name == kAnchorNames[i]) {
            out = static_cast<TextAnchor>(i);
            return true;
        }
    return false;
}

TextAnchor ReadTextAnchor(const Fields& fields, std::string_view key, TextAnchor fallback) {
    auto name = fields.OptionalString(key);
    if (!name) return fallback;
    TextAnchor a = fallback;
    // A failed parse leaves its output untouched, so the fallback is still returned after the
    // warning.
    if (!ParseTextAnchor(*name, a)) fields.Warn(key, "expected a name such as \"MiddleCenter\"");
    return a;
}

uint32_t ReadIconGlyph(Fields& fields, std::string_view key) {
    std::string hex = fields.String(key, "");
    if (hex.empty()) return 0;
    uint32_t value = 0;
    auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
    // The whole string must be hex digits fitting 32 bits: "F36C" gives 62316, while "0xF36C"
    // stops at the x and is refused.
    if (ec != std::errc() || end != hex.data() + hex.size()) {
        fields.Warn(key, "expected a hex code point of the icon font, such as \"F36C\"");
        return 0;
    }
    return value;
}

}  // namespace tally
