/*
 * Makes shortened copies of server text for the screen. ForDisplay and ForConsole share one walk,
 * Shown, which decodes and rewrites each code point, while Cut only finds a byte position and
 * copies the original bytes. Both walks remember where the last code point began, so the ellipsis
 * can replace it once one more turns up. The functions keep no state between calls.
 */
#include "link/ServerText.h"

#include <algorithm>

#include "ui/Utf8.h"

namespace tally::server_text {

namespace {

enum class Use { Display, Console };

// One walk for every use: at most `max` code points are read, whatever the length of the
// text, so a long text costs no more than a short one.
std::string Shown(std::string_view text, std::size_t max, Use use) {
    std::string out;
    // Without this the first pass would find count == max and return an ellipsis, one code point
    // over the limit.
    if (max == 0) return out;
    out.reserve(std::min(text.size(), max * 4) + 3);
    std::size_t count = 0;
    std::size_t beforeLast = 0;  // where the output stood before its last code point
    for (std::size_t pos = 0; pos < text.size();) {
        if (count == max) {
            // With max 3, "abcd" becomes "ab…", while "abc" ends the loop first and stays whole.
            out.resize(beforeLast);
            out += "\u2026";
            return out;
        }
        beforeLast = out.size();
        ++count;
        const std::size_t length = utf8::SequenceLength(text, pos);
        const char32_t codepoint = length ? utf8::Decode(text, pos) : 0xFFFD;
        // An invalid byte has length 0, so it advances by one; otherwise the loop would never end.
        pos += length ? length : 1;
        if (IsDirectionControl(codepoint)) {
            if (use == Use::Console) {
                static constexpr char kHex[] = "0123456789abcdef";
                out += "\\u";
                // Four digits are enough, since all direction controls lie below U+10000: U+202E
                // gives 2, 0, 2, e.
                for (int shift = 12; shift >= 0; shift -= 4)
                    out += kHex[(codepoint >> shift) & 0xF];
            }
            continue;
        }
        const bool control = codepoint < 0x20 || (codepoint >= 0x7F && codepoint < 0xA0);
        if (control && use == Use::Display) {
            out += ' ';
            continue;
        }
        utf8::Append(out, codepoint);
    }
    return out;
}

}  // namespace

bool IsDirectionControl(char32_t c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string Cut(std::string_view text, std::size_t maxCodePoints) {
    std::string out;
    if (maxCodePoints == 0) return out;
    std::size_t count = 0;
    std::size_t beforeLast = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (count == maxCodePoints) {
            out.assign(text.substr(0, beforeLast));
            out += "\u2026";
            return out;
        }
        beforeLast = pos;
        ++count;
        pos = utf8::Next(text, pos);
    }
    return std::string(text);
}

std::string ForDisplay(std::string_view text) {
    return Shown(text, kShownCodePoints, Use::Display);
}

std::string ForConsole(std::string_view text) {
    return Shown(text, kConsoleCodePoints, Use::Console);
}

}  // namespace tally::server_text
