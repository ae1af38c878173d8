/*
 * Turns a list of button cells into JSON text and back. Reading goes from text to parsed value to
 * one checked cell per slot, and the first bad slot refuses the whole layout, so a caller never
 * gets a partial one. LoadStored does this for the preferences and turns a refusal into a warning
 * and nullopt. Slots of an unknown kind travel as their own JSON text in Stored, so saving after
 * loading keeps them.
 */
#include "panel/ButtonsLayout.h"

#include <boost/json.hpp>
#include <cmath>
#include <limits>

#include "platform/Log.h"
#include "platform/Preferences.h"

namespace tally {

namespace json = boost::json;

namespace {

// A JSON number of either kind that holds a whole 32-bit value; nullopt for anything else.
std::optional<int32_t> WholeInt32(const json::value& v) {
    if (!v.is_number()) return std::nullopt;
    double d = v.to_number<double>();
    // The range test must come before the cast, since converting an out-of-range double to int32_t
    // is undefined. A double holds each 32-bit integer exactly: 3 and 3.0 both pass, 3.5 and
    // 2147483648 do not.
    if (!std::isfinite(d) || d != std::floor(d) || d < std::numeric_limits<int32_t>::min() ||
        d > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(d);
}

ButtonsLayout::ReadResult Fail(std::string error) {
    return {std::nullopt, std::move(error)};
}

}  // namespace

std::string ButtonsLayout::ToJson() const {
    json::array buttons;
    buttons.reserve(Buttons.size());
    for (const ButtonInfo& b : Buttons) {
        // Stored wins over Action and Index: changing those on such a cell does not alter what is
        // written until Stored is cleared.
        if (!b.Stored.empty()) {
            // Read from the store as an object, so it parses; anything else is a programmer's
            // mistake and leaves an empty cell rather than a broken layout.
            boost::system::error_code ec;
            json::value stored = json::parse(b.Stored, ec);
            if (!ec && stored.is_object()) {
                buttons.emplace_back(std::move(stored));
                continue;
            }
        }
        json::object slot;
        // Boost.JSON objects keep insertion order, so the order of these assignments is the member
        // order in the stored text.
        slot["Action"] = static_cast<int32_t>(b.Action);
        slot["Index"] = b.Index;
        if (b.Action == ButtonAction::SourceVisibility) {
            slot["Scene"] = b.Scene;
            slot["Source"] = b.Source;
        }
        buttons.emplace_back(std::move(slot));
    }
    json::object root;
    root["Buttons"] = std::move(buttons);
    return json::serialize(root);
}

ButtonsLayout::ReadResult ButtonsLayout::FromJson(std::string_view text) {
    boost::system::error_code ec;
    json::value parsed = json::parse(text, ec);
    if (ec) return Fail("not JSON: " + ec.message());
    return FromJson(parsed);
}

ButtonsLayout::ReadResult ButtonsLayout::FromJson(const json::value& value) {
    const json::object* root = value.if_object();
    if (!root) return Fail("expected a JSON object with a \"Buttons\" array");
    ButtonsLayout layout;
    const json::value* buttons = root->if_contains("Buttons");
    if (!buttons) return Fail("no \"Buttons\" member");
    const json::array* slots = buttons->if_array();
    if (!slots) return Fail("\"Buttons\" is not an array");
    layout.Buttons.reserve(slots->size());
    for (std::size_t i = 0; i < slots->size(); ++i) {
        std::string where = "slot " + std::to_string(i) + ": ";
        const json::object* slot = (*slots)[i].if_object();
        if (!slot) return Fail(where + "not an object");
        ButtonInfo info;
        if (const json::value* a = slot->if_contains("Action")) {
            std::optional<int32_t> action = WholeInt32(*a);
            if (!action) return Fail(where + "\"Action\" is not a whole number");
            if (*action < 0)
                return Fail(where + "\"Action\" " + std::to_string(*action) + " is not an action");
            info.Action = static_cast<ButtonAction>(*action);
            // kActionCount is 13, so 12 is still a known kind and 13 is the first one kept as
            // text. The cast above is valid for such numbers because the enum has a fixed int32_t
            // base.
            if (*action >= ButtonInfo::kActionCount) info.Stored = json::serialize(*slot);
        }
        if (const json::value* x = slot->if_contains("Index")) {
            std::optional<int32_t> index = WholeInt32(*x);
            if (!index) return Fail(where + "\"Index\" is not a whole 32-bit number");
            info.Index = *index;
        }
        // A newer kind's members are its own business: kept as they are, unread.
        if (!info.Stored.empty()) {
            layout.Buttons.push_back(info);
            continue;
        }
        // Only a source-visibility slot has a scene and a source; other kinds ignore them, as
        // they are not written back.
        for (auto [key, field] : {std::pair{"Scene", &info.Scene}, {"Source", &info.Source}}) {
            // The kind does not change inside the loop, so any other kind leaves on the first
            // pass, and a malformed "Scene" there is no error.
            if (info.Action != ButtonAction::SourceVisibility) break;
            if (const json::value* v = slot->if_contains(key)) {
                if (!v->is_string()) return Fail(where + "\"" + key + "\" is not a text");
                *field = std::string(v->get_string());
            }
        }
        layout.Buttons.push_back(info);
    }
    return {std::move(layout), {}};
}

std::optional<ButtonsLayout> ButtonsLayout::LoadStored(const IPreferences& preferences, Log& log) {
    std::string text = preferences.GetString(prefsKey, "");
    // The empty default makes a missing key look like a stored empty text, so one test covers
    // both.
    if (text.empty()) return std::nullopt;
    ReadResult read = FromJson(text);
    if (!read.layout) {
        log.Warning("Stored layout \"" + std::string(prefsKey) + "\" cannot be read (" +
                    read.error + "); using the default layout");
        return std::nullopt;
    }
    // A member of a local is not moved implicitly; without std::move the whole cell list would be
    // copied.
    return std::move(read.layout);
}

}  // namespace tally
