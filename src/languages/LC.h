#pragma once
// LC::TR: translates one key with the current locale, for code that builds texts itself (the
// command buttons' "button.start.streaming", for example).
#include <string>
#include <string_view>

namespace tally {

class LC {
public:
    // "error" while there is no localization controller; empty text for an empty key (the
    // controller is not asked); otherwise the controller's translation, which is the key
    // itself when there is none.
    static std::string TR(std::string_view str);
};

}  // namespace tally
