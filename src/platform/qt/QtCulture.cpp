#include "platform/qt/QtCulture.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tally {

std::string QtCulture::SystemLanguage() const {
    // "de_DE" → "de"; the C/POSIX locale has no language and counts as English.
    if (locale_.language() == QLocale::C) return "en";
    QString code = QLocale::languageToCode(locale_.language(), QLocale::ISO639Part1);
    if (code.isEmpty()) code = locale_.name().section(QLatin1Char('_'), 0, 0);
    return code.toLower().toStdString();
}

namespace {

// `value` with `decimals` digits, the midpoint rounded away from zero as .NET's "F" format
// does (printf would round it to even). Works on the exact decimal expansion of the double,
// written by std::to_chars: always with '.', whatever the C locale (Qt sets it from LC_ALL).
std::string FixedAwayFromZero(double value, int decimals) {
    constexpr int kExact = 1100;  // every double's expansion ends within 1074 fraction digits
    char buffer[1500];            // sign, 309 integer digits, '.', kExact digits
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, kExact);
    if (ec != std::errc{}) return "NaN";
    std::string_view exact(buffer, static_cast<std::size_t>(end - buffer));
    bool negative = exact.front() == '-';
    if (negative) exact.remove_prefix(1);
    std::size_t dot = exact.find('.');
    std::string digits(exact.substr(0, dot));
    digits.append(exact.substr(dot + 1, static_cast<std::size_t>(decimals)));
    if (exact[dot + 1 + static_cast<std::size_t>(decimals)] >= '5') {
        std::size_t i = digits.size();
        bool carry = true;
        while (carry && i > 0) {
            --i;
            carry = digits[i] == '9';
            digits[i] = carry ? '0' : static_cast<char>(digits[i] + 1);
        }
        if (carry) digits.insert(digits.begin(), '1');
    }
    std::size_t integerDigits = digits.size() - static_cast<std::size_t>(decimals);
    std::string out = negative ? "-" : "";
    out.append(digits, 0, integerDigits);
    if (decimals > 0) {
        out += '.';
        out.append(digits, integerDigits, std::string::npos);
    }
    return out;
}

}  // namespace

QtCulture::QtCulture(QLocale locale)
    : locale_(std::move(locale)), decimalMark_(locale_.decimalPoint().toStdString()) {
    if (decimalMark_.empty()) decimalMark_.push_back('.');
}

std::string QtCulture::FormatFixed(double value, int decimals) const {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "\u221E" : "-\u221E";
    decimals = std::clamp(decimals, 0, 99);
    // Latin digits and no grouping: format with '.', then use the culture's mark.
    std::string out = FixedAwayFromZero(value, decimals);
    std::size_t dot = out.find('.');
    if (dot == std::string::npos || decimalMark_ == ".") return out;
    std::string marked(out, 0, dot);  // appended: GCC 12 warns falsely about replace here
    marked.append(decimalMark_).append(out, dot + 1, std::string::npos);
    return marked;
}

std::string QtCulture::ToUpper(std::string_view text) const {
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return locale_.toUpper(s).toStdString();
}

}  // namespace tally
