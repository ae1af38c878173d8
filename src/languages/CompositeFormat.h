#pragma once
// Composite formatting with one argument, as authored formats around a translation use it:
// "{0}" is the argument, "{0,8}" / "{0,-8}" pads it to 8 code units on the left / right,
// "{0:...}" carries a format string (ignored: the argument is text), "{{" and "}}" are literal
// braces. Anything else ("{1}", "{x}", a lone "{" or "}") makes the format invalid.
#include <optional>
#include <string>
#include <string_view>

namespace tally {

class CompositeFormat {
public:
    // The formatted text, or nullopt when `format` is not a valid composite format.
    static std::optional<std::string> Format(std::string_view format, std::string_view arg);
};

}  // namespace tally
