#pragma once
// The system's language and the current culture. The language is the language part of the
// user's locale ("de" from de_DE.UTF-8); the culture decides number formats and upper-casing.
#include <string>
#include <string_view>

namespace tally {

class ICulture {
public:
    virtual ~ICulture() = default;
    // Lower-case ISO 639 language code of the user's system, e.g. "en", "de", "pt".
    virtual std::string SystemLanguage() const = 0;
    // `value` with exactly `decimals` digits after the culture's decimal mark, no group
    // separators, Latin digits.
    virtual std::string FormatFixed(double value, int decimals) const = 0;
    // Upper case by the culture's rules (Turkish dotted i, German sharp s to "SS").
    virtual std::string ToUpper(std::string_view text) const = 0;
};

// A culture with a fixed language and decimal mark and ASCII-only upper-casing: the default
// for plain C++ tests. The Qt backend provides the real one.
class InvariantCulture : public ICulture {
public:
    explicit InvariantCulture(std::string languageCode = "en", char mark = '.')
        : language(std::move(languageCode)), decimalMark(mark) {}
    std::string SystemLanguage() const override { return language; }
    std::string FormatFixed(double value, int decimals) const override;
    std::string ToUpper(std::string_view text) const override;

    std::string language;
    char decimalMark;
};

}  // namespace tally
