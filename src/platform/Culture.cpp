#include "platform/Culture.h"

#include <cstdio>

namespace tally {

std::string InvariantCulture::FormatFixed(double value, int decimals) const {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string out(buffer);
    for (char& c : out)
        if (c == '.') c = decimalMark;
    return out;
}

std::string InvariantCulture::ToUpper(std::string_view text) const {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

}  // namespace tally
