/*
 * Turns one parsed JSON value into a locale, or into null at the first field that is missing or
 * mistyped. The plain text fields are read through a table, then "items" is either copied as a
 * list or rearranged from an object into the order of the base's keys. Keys that do not match the
 * base only cause warnings.
 */
#include "languages/Localization.h"

#include <boost/json.hpp>
#include <set>

#include "engine/AssetWarning.h"
#include "platform/Log.h"

namespace tally {

namespace json = boost::json;

std::shared_ptr<const Localization> Localization::FromJson(const json::value& value,
                                                           std::string_view file,
                                                           const Localization* base, Log& log) {
    const AssetWarning warn(log, file);
    const auto* o = value.if_object();
    if (!o) return warn.Whole("a locale must be a JSON object");
    auto locale = std::make_shared<Localization>();
    struct TextField {
        std::string_view name;
        std::string Localization::*member;
        bool required;
    };
    const TextField texts[] = {{"localeName", &Localization::localeName, true},
                               {"systemLanguage", &Localization::systemLanguage, false},
                               {"font", &Localization::font, false},
                               {"boldFont", &Localization::boldFont, false}};
    for (const auto& f : texts) {
        const auto* v = o->if_contains(f.name);
        if (!v || v->is_null()) {
            if (f.required) return warn(f.name, "missing");
            continue;
        }
        // A wrong type rejects the whole locale even for an optional field, while an absent or
        // null one keeps its empty default.
        if (!v->is_string()) return warn(f.name, "expected a text");
        (*locale).*f.member = std::string(v->get_string());
    }

    const auto* items = o->if_contains("items");
    if (!items) return warn("items", "missing");
    if (const auto* arr = items->if_array()) {
        for (std::size_t i = 0; i < arr->size(); ++i) {
            if (!(*arr)[i].is_string())
                return warn("items[" + std::to_string(i) + "]", "expected a text");
            locale->items.emplace_back((*arr)[i].get_string());
        }
        return locale;
    }
    const auto* byKey = items->if_object();
    if (!byKey) return warn("items", "expected a list of texts or an object from key to text");
    if (!base) return warn("items", "texts by key need the base locale's keys");
    // The views point into the strings of base->items, which must stay unchanged while the set is
    // in use.
    std::set<std::string_view> known(base->items.begin(), base->items.end());
    for (const auto& [key, text] : *byKey) {
        if (!text.is_string()) return warn("items." + std::string(key), "expected a text");
        // An unknown key is only reported: the loop below walks the base's keys, so its text never
        // reaches the result.
        if (!known.count(key))
            log.Warning(std::string(file) + ": field 'items': '" + std::string(key) +
                        "' is not a key of the base locale");
    }
    int missing = 0;
    std::string firstMissing;
    // Every base key adds exactly one item, which keeps the positions aligned. With base keys a,
    // b, c and texts for c and a only, the items are a's text, "b", c's text.
    for (const auto& key : base->items) {
        const auto* text = byKey->if_contains(key);
        if (text) {
            // The loop above has already rejected any value that is not a string, so get_string
            // may be called without a check.
            locale->items.emplace_back(text->get_string());
        } else {
            if (missing++ == 0) firstMissing = key;
            locale->items.push_back(key);
        }
    }
    if (missing > 0)
        log.Warning(std::string(file) + ": field 'items': no text for " + std::to_string(missing) +
                    " key(s), first '" + firstMissing + "'; they show as their keys");
    return locale;
}

}  // namespace tally
