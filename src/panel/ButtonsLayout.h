#pragma once
// ButtonsLayout: the cells of a button grid, in grid order, and its text form.
//
// Stored form ("layout.custom"), compact JSON with members in this order:
//   {"Buttons":[{"Action":1,"Index":0},{"Action":4,"Index":1}]}
// A source-visibility slot (Action 12) adds its scene and source after "Index":
//   {"Action":12,"Index":0,"Scene":"Scene 1","Source":"Camera"}
// Reading is lenient about members: those present overwrite a fresh record, missing ones keep
// its defaults (a slot without "Index" is index 0, without "Action" is Empty), unknown ones are
// ignored. A slot whose action is a whole number above the known kinds (a newer version's
// kind) is kept as it was read, shown as an empty cell and written back unchanged. Text that
// is not JSON, or JSON that is not this shape (no "Buttons" array, a slot that is not an
// object, "Action" or "Index" not a whole number, a source-visibility slot's "Scene" or
// "Source" not a text, a negative action), cannot be read at all: the caller falls back to a
// default layout.
#include <boost/json/value.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "panel/ButtonInfo.h"

namespace tally {

class IPreferences;
class Log;

struct ButtonsLayout {
    static constexpr std::string_view prefsKey = "layout.custom";

    std::vector<ButtonInfo> Buttons;

    friend bool operator==(const ButtonsLayout&, const ButtonsLayout&) = default;

    // The stored form, compact, members in the order above.
    std::string ToJson() const;

    struct ReadResult;
    static ReadResult FromJson(std::string_view text);
    static ReadResult FromJson(const boost::json::value& json);

    // The layout stored under "layout.custom", or nullopt when there is none (absent or empty
    // text: silently) or it cannot be read (one warning naming what was wrong). The stored
    // text is never touched here.
    static std::optional<ButtonsLayout> LoadStored(const IPreferences& preferences, Log& log);
};

struct ButtonsLayout::ReadResult {
    std::optional<ButtonsLayout> layout;  // empty when the text cannot be read
    std::string error;                    // what was wrong, when it cannot
};

}  // namespace tally
