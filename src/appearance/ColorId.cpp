/*
 * Maps a role's name to its number by its position in a table.
 */
#include "appearance/ColorId.h"

#include <iterator>

namespace tally {

std::optional<ColorId> ColorIdFromName(std::string_view name) {
    // The order must follow the enum's numbers, because the index is cast: "Icon" at index 3
    // becomes ColorId::Icon.
    static constexpr std::string_view kNames[] = {"WindowBack", "Font",      "ItemBack",
                                                  "Icon",       "Selection", "Hover",
                                                  "Disabled",   "Warning",   "SelectionFont"};
    for (std::size_t i = 0; i < std::size(kNames); ++i)
        if (kNames[i] == name) return static_cast<ColorId>(i);
    return std::nullopt;
}

}  // namespace tally
