#pragma once
// Localization: one locale record, authored data the app never changes. Translation is by
// position: the base locale's items are the keys, and every other locale's item i translates
// the base's key i. A locale's list may be shorter than the base's.
//
// Asset form (one locale per file, e.g. "locales/de.json"):
//   {"localeName": "de", "systemLanguage": "de", "font": "DejaVu Sans",
//    "boldFont": "DejaVu Sans", "items": ...}
// "items" is either the positional list itself (["Deutsch", ...]; the base locale always uses
// this form, listing the keys) or an object from key to text ({"lang.name": "Deutsch", ...}),
// which is laid out in the base's order when read; a key it lacks shows as itself.
// "localeName" and "items" are required; "systemLanguage", "font" and "boldFont" default to
// empty text (no font: the base locale's font applies).
#include <boost/json/value.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tally {

class Log;

struct Localization {
    std::string localeName;
    // The system language this locale serves on the first run, as the platform reports it:
    // the language part of the user's locale ("de" for de_DE.UTF-8).
    std::string systemLanguage;
    std::string font;
    std::string boldFont;
    std::vector<std::string> items;

    // Reads one locale. `base` lays out the keyed form of "items" and may be null for the
    // base locale itself. A missing or mistyped field is logged as
    // "<file>: field '<name>': <problem>" and yields null.
    static std::shared_ptr<const Localization> FromJson(const boost::json::value& json,
                                                        std::string_view file,
                                                        const Localization* base, Log& log);
};

}  // namespace tally
