#pragma once
// The device's culture from QLocale (QLocale::system() unless a test passes another):
// numbers with the culture's decimal mark, no group separators, Latin digits and midpoints
// rounded away from zero (as .NET's "F" format, unlike printf's round-half-even); upper case
// by the culture's rules; the system language as its ISO 639 code.
#include <QLocale>
#include <string>

#include "platform/Culture.h"

namespace tally {

class QtCulture : public ICulture {
public:
    explicit QtCulture(QLocale locale = QLocale::system());
    std::string SystemLanguage() const override;
    std::string FormatFixed(double value, int decimals) const override;
    std::string ToUpper(std::string_view text) const override;

private:
    QLocale locale_;
    std::string decimalMark_;  // the locale's, '.' when it has none
};

}  // namespace tally
