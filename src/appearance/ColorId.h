#pragma once
// The color roles of a theme. The numbering is part of the authored data (themed elements name
// roles by number) and does not follow the order of ColorTheme's fields: Font is 1, ItemBack 2.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tally {

enum class ColorId : int32_t {
    WindowBack = 0,
    Font = 1,
    ItemBack = 2,
    Icon = 3,
    Selection = 4,
    Hover = 5,
    Disabled = 6,
    Warning = 7,
    SelectionFont = 8,
};

// "WindowBack" ... "SelectionFont" to the role; nullopt for any other name.
std::optional<ColorId> ColorIdFromName(std::string_view name);

}  // namespace tally
