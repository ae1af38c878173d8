/*
 * Turns a theme's JSON into a ColorTheme and looks up its colors by role. FromJson reads the
 * names, then walks a table that ties each JSON key to a member, and ParseColor fills that member
 * from a hex string or an array. The first problem is logged and ends the reading, so later ones
 * show up only once it is cured.
 */
#include "appearance/ColorTheme.h"

#include <boost/json.hpp>
#include <charconv>
#include <filesystem>

#include "engine/AssetWarning.h"
#include "platform/Log.h"

namespace tally {

namespace json = boost::json;

namespace {

// Pairs a JSON key with the member it fills, so one loop can read and check the colors alike.
struct ColorField {
    std::string_view name;
    Color ColorTheme::*member;
};

// A color added to ColorTheme needs a row here to be read and required, and a case in GetColorById
// if it has a role.
constexpr ColorField kColorFields[] = {
    {"windowBackColor", &ColorTheme::windowBackColor},
    {"itemBackColor", &ColorTheme::itemBackColor},
    {"fontColor", &ColorTheme::fontColor},
    {"iconColor", &ColorTheme::iconColor},
    {"selectionColor", &ColorTheme::selectionColor},
    {"hoverColor", &ColorTheme::hoverColor},
    {"disabledColor", &ColorTheme::disabledColor},
    {"warningColor", &ColorTheme::warningColor},
    {"selectionFontColor", &ColorTheme::selectionFontColor},
};

bool ParseHex(std::string_view s, Color& out) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    // Alpha starts at 255, so the short form without an alpha pair is opaque.
    unsigned parts[4] = {0, 0, 0, 255};
    // Takes two digits a turn: "#14161b" has 7 characters, so i runs from 0 to 2 and gives 20, 22
    // and 27; nine characters add a turn for alpha.
    for (std::size_t i = 0; 1 + i * 2 < s.size(); ++i) {
        const char* begin = s.data() + 1 + i * 2;
        auto res = std::from_chars(begin, begin + 2, parts[i], 16);
        // from_chars stops quietly at the first bad character: "1g" parses as 1 with one character
        // used, so the end pointer must be checked too.
        if (res.ec != std::errc{} || res.ptr != begin + 2) return false;
    }
    out = {parts[0] / 255.f, parts[1] / 255.f, parts[2] / 255.f, parts[3] / 255.f};
    return true;
}

// Empty text when the value is a usable color, else what is wrong with it.
std::string ParseColor(const json::value& v, Color& out) {
    if (v.is_string()) {
        if (ParseHex(v.get_string(), out)) return {};
        return "expected \"#rrggbb\" or \"#rrggbbaa\"";
    }
    const auto* arr = v.if_array();
    if (!arr || (arr->size() != 3 && arr->size() != 4)) return "expected a color";
    // An array of three leaves alpha at 1, opaque.
    float parts[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < arr->size(); ++i) {
        if (!(*arr)[i].is_number()) return "expected numbers from 0 to 1";
        // to_number also converts JSON integers, so [1, 0, 0] is as good as [1.0, 0.0, 0.0].
        double d = (*arr)[i].to_number<double>();
        // Written as a negated range so that NaN, which fails every comparison, would be refused
        // too.
        if (!(d >= 0.0 && d <= 1.0)) return "color part out of range (0 to 1)";
        parts[i] = static_cast<float>(d);
    }
    out = {parts[0], parts[1], parts[2], parts[3]};
    return {};
}

}  // namespace

Color ColorTheme::GetColorById(ColorId colorId) const {
    switch (colorId) {
        case ColorId::WindowBack:
            return windowBackColor;
        case ColorId::Font:
            return fontColor;
        case ColorId::ItemBack:
            return itemBackColor;
        case ColorId::Icon:
            return iconColor;
        case ColorId::Selection:
            return selectionColor;
        case ColorId::Hover:
            return hoverColor;
        case ColorId::Disabled:
            return disabledColor;
        case ColorId::Warning:
            return warningColor;
        case ColorId::SelectionFont:
            return selectionFontColor;
    }
    // Reached when a number without an enumerator, such as 9, was cast to ColorId.
    return Color::Clear();
}

std::shared_ptr<const ColorTheme> ColorTheme::FromJson(const json::value& value,
                                                       std::string_view file, Log& log) {
    const AssetWarning warn(log, file);
    const auto* o = value.if_object();
    if (!o) return warn.Whole("a theme must be a JSON object");
    auto theme = std::make_shared<ColorTheme>();
    const auto* name = o->if_contains("themeName");
    if (!name) return warn("themeName", "missing");
    if (!name->is_string()) return warn("themeName", "expected a text");
    theme->themeName = std::string(name->get_string());

    if (const auto* record = o->if_contains("recordName")) {
        if (!record->is_string()) return warn("recordName", "expected a text");
        theme->recordName = std::string(record->get_string());
    } else {
        // For "themes/dark.json" the stem is "dark".
        theme->recordName = std::filesystem::path(std::string(file)).stem().string();
    }

    for (const auto& field : kColorFields) {
        const auto* v = o->if_contains(field.name);
        if (!v) return warn(field.name, "missing");
        // Writes straight into the new theme; on a problem that theme is dropped, so a half-filled
        // one never reaches the caller.
        std::string problem = ParseColor(*v, (*theme).*field.member);
        if (!problem.empty()) return warn(field.name, problem);
    }
    return theme;
}

}  // namespace tally
