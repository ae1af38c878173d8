#include "platform/Culture.h"

#include <charconv>

namespace tally {

std::string InvariantCulture::FormatFixed(double value, int decimals) const {
    // std::to_chars rounds as printf does but always writes '.', whatever the C locale.
    char buffer[400];  // sign, 309 integer digits, '.', up to 64 decimals
    decimals = decimals < 0 ? 0 : decimals > 64 ? 64 : decimals;
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string out(buffer, ec == std::errc{} ? end : buffer);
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
