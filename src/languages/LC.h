#pragma once
// LC::TR: translates one key with the current locale, for code that builds texts itself (the
// command buttons' "button.start.streaming", for example).
#include <optional>
#include <string>
#include <string_view>

namespace tally {

class LC {
public:
    // "error" while there is no localization controller; empty text for an empty key (the
    // controller is not asked); otherwise the controller's translation, which is the key
    // itself when there is none.
    static std::string TR(std::string_view str);
    // The current locale's own text for `key`; nothing (and no warning) without a controller
    // or a current locale, for a key the base locale lacks, or when the locale has no text of its
    // own for it (the base locale's texts are its keys). For words that keep a built-in English
    // form unless a locale translates them.
    static std::optional<std::string> Translated(std::string_view key);
};

}  // namespace tally
