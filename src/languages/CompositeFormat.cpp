/*
 * Scans the format once, left to right, copying plain bytes, unescaping doubled braces and
 * replacing each argument item with the padded text. A syntax error returns nullopt at once, so
 * the caller never gets partly built text.
 */
#include "languages/CompositeFormat.h"

namespace tally {

namespace {

// Length in UTF-16 code units, the unit an alignment counts in.
std::size_t Utf16Length(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s) {
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        // A four-byte UTF-8 sequence needs a surrogate pair in UTF-16, so its lead byte counts 2:
        // "a" followed by a four-byte emoji gives 1 + 2 = 3.
        n += c >= 0xF0 ? 2 : 1;
    }
    return n;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::optional<std::string> CompositeFormat::Format(std::string_view format, std::string_view arg) {
    constexpr long kMaxAlignment = 1000000;
    std::string out;
    out.reserve(format.size() + arg.size());
    std::size_t i = 0, n = format.size();
    while (i < n) {
        char c = format[i];
        if (c == '}') {
            if (i + 1 < n && format[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            return std::nullopt;
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        ++i;
        // Index: digits; only 0 names the one argument.
        if (i >= n || !IsDigit(format[i])) return std::nullopt;
        long index = 0;
        while (i < n && IsDigit(format[i])) {
            index = index * 10 + (format[i] - '0');
            // Checked after each digit, so a long run of digits is refused before the value can
            // overflow. Leading zeros pass: "{00}" also names the argument.
            if (index > kMaxAlignment) return std::nullopt;
            ++i;
        }
        if (index != 0) return std::nullopt;
        while (i < n && format[i] == ' ') ++i;
        long alignment = 0;
        if (i < n && format[i] == ',') {
            ++i;
            while (i < n && format[i] == ' ') ++i;
            bool left = i < n && format[i] == '-';
            if (left) ++i;
            if (i >= n || !IsDigit(format[i])) return std::nullopt;
            while (i < n && IsDigit(format[i])) {
                alignment = alignment * 10 + (format[i] - '0');
                if (alignment > kMaxAlignment) return std::nullopt;
                ++i;
            }
            if (left) alignment = -alignment;
            while (i < n && format[i] == ' ') ++i;
        }
        if (i < n && format[i] == ':') {
            ++i;
            while (i < n && format[i] != '}') {
                // The first '}' closes the item, so doubled braces are no escape in here: in
                // "{0:a}}" the second '}' is left over and makes the format invalid.
                if (format[i] == '{') return std::nullopt;
                ++i;
            }
        }
        if (i >= n || format[i] != '}') return std::nullopt;
        ++i;
        std::size_t width = Utf16Length(arg);
        std::size_t pad = static_cast<std::size_t>(alignment < 0 ? -alignment : alignment);
        // With "{0,-5}" and "abc", pad is 5 and width 3, so two spaces follow the text. A wider
        // argument is kept whole, and the comparison stops the unsigned subtraction from wrapping.
        std::size_t fill = pad > width ? pad - width : 0;
        if (alignment > 0) out.append(fill, ' ');
        out += arg;
        if (alignment < 0) out.append(fill, ' ');
    }
    return out;
}

}  // namespace tally
