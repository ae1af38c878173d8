#pragma once
// ColorTheme: a named set of nine role colors, authored data that the app never changes.
// Themes are shared read-only records: the controller holds them, everyone else keeps a
// reference or a pointer to one of its entries.
//
// Asset form (one theme per file, e.g. "themes/dark.json"):
//   {"themeName": "dark", "recordName": "dark",
//    "windowBackColor": "#14161b", ..., "selectionFontColor": "#ffffff"}
// A color is "#rrggbb", "#rrggbbaa" or [r, g, b] / [r, g, b, a] with each part from 0 to 1.
// All nine colors and "themeName" are required; "recordName" defaults to the file's stem.
#include <boost/json/value.hpp>
#include <memory>
#include <string>
#include <string_view>

#include "appearance/ColorId.h"
#include "engine/Geometry.h"

namespace tally {

class Log;

struct ColorTheme {
    std::string themeName;
    Color windowBackColor;
    Color itemBackColor;
    Color fontColor;
    Color iconColor;
    Color selectionColor;
    Color hoverColor;
    Color disabledColor;
    Color warningColor;
    Color selectionFontColor;
    // The name under which the record itself is stored (its file's stem); only night mode
    // reads it.
    std::string recordName;

    // The color of a role; transparent black for a value outside the nine roles.
    Color GetColorById(ColorId colorId) const;

    // Reads one theme record. A missing or mistyped field, or a color part outside 0 to 1, is
    // logged as "<file>: field '<name>': <problem>" and yields null: a theme is used whole or
    // not at all.
    static std::shared_ptr<const ColorTheme> FromJson(const boost::json::value& json,
                                                      std::string_view file, Log& log);
};

}  // namespace tally
