#include "platform/qt/QtCulture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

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
// does (printf would round it to even). Works on the exact decimal expansion of the double.
std::string FixedAwayFromZero(double value, int decimals) {
    constexpr int kExact = 1100;  // every double's expansion ends within 1074 fraction digits
    int length = std::snprintf(nullptr, 0, "%.*f", kExact, value);
    std::string exact(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(exact.data(), exact.size(), "%.*f", kExact, value);
    exact.resize(static_cast<std::size_t>(length));
    std::size_t dot = exact.find('.');
    std::string kept = exact.substr(0, dot + 1 + decimals);
    bool roundUp = exact[dot + 1 + decimals] >= '5';
    if (roundUp) {
        int i = static_cast<int>(kept.size()) - 1;
        for (; i >= 0; --i) {
            if (kept[i] == '.' ) continue;
            if (kept[i] == '-') break;
            if (kept[i] == '9') {
                kept[i] = '0';
                continue;
            }
            ++kept[i];
            break;
        }
        if (i < 0 || kept[i] == '-') kept.insert(static_cast<std::size_t>(i + 1), "1");
    }
    if (decimals == 0) kept.pop_back();  // the '.'
    return kept;
}

}  // namespace

std::string QtCulture::FormatFixed(double value, int decimals) const {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "\u221E" : "-\u221E";
    decimals = std::clamp(decimals, 0, 99);
    // Latin digits and no grouping: format in the C locale, then use the culture's mark.
    std::string out = FixedAwayFromZero(value, decimals);
    std::string mark = locale_.decimalPoint().toStdString();
    if (mark.empty()) mark = ".";
    if (auto dot = out.find('.'); dot != std::string::npos) out.replace(dot, 1, mark);
    return out;
}

std::string QtCulture::ToUpper(std::string_view text) const {
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return locale_.toUpper(s).toStdString();
}

}  // namespace tally
