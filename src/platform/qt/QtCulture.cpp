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

std::string QtCulture::FormatFixed(double value, int decimals) const {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "\u221E" : "-\u221E";
    decimals = std::clamp(decimals, 0, 99);
    // Latin digits and no grouping: format in the C locale, then use the culture's mark.
    int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
    std::string out(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(out.data(), out.size(), "%.*f", decimals, value);
    out.resize(static_cast<std::size_t>(length));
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
