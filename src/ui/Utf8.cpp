/*
 * Checks, steps through and converts UTF-8 held in plain byte strings. SequenceLength is the one
 * judge of validity: stepping, counting, sanitizing and decoding all go through it, and its 0
 * means no valid sequence starts there. Callers then treat that position as a single one-byte
 * unit, so loops over damaged text still advance and end. Append is the reverse of Decode and
 * relies on no other function here. Nothing is kept between calls.
 */
#include "ui/Utf8.h"

namespace tally::utf8 {

std::size_t SequenceLength(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return 0;
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char b0 = byte(pos);
    if (b0 < 0x80) return 1;
    // The lead byte gives the length, its payload bits and the smallest code point that needs that
    // length.
    std::size_t len = 0;
    uint32_t min = 0;
    uint32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, min = 0x80, cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, min = 0x800, cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, min = 0x10000, cp = b0 & 0x07;
    } else {
        return 0;
    }
    // Must come before the loop, which reads every byte up to pos + len - 1.
    if (pos + len > text.size()) return 0;
    for (std::size_t i = 1; i < len; ++i) {
        unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Bytes C0 80 decode to 0, below the two-byte minimum of 0x80, so this overlong form is
    // refused.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

std::size_t Next(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return text.size();
    std::size_t len = SequenceLength(text, pos);
    return pos + (len ? len : 1);
}

std::size_t Previous(std::string_view text, std::size_t pos) {
    if (pos == 0) return 0;
    if (pos > text.size()) return text.size();
    // Step back over continuation bytes (at most three), then check the sequence is whole.
    std::size_t start = pos - 1;
    for (int i = 0; i < 3 && start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80;
         ++i)
        --start;
    // With C3 A9 and pos 2, start steps back to 0 and 0 + 2 == 2, so 0 is returned. With 41 80,
    // start also reaches 0, but 0 + 1 != 2, so the stray byte counts alone and 1 is returned.
    if (start + SequenceLength(text, start) == pos) return start;
    return pos - 1;
}

std::size_t CountCodePoints(std::string_view text) {
    std::size_t n = 0;
    // An invalid byte counts as one, matching the steps of Next.
    for (std::size_t pos = 0; pos < text.size(); pos = Next(text, pos)) ++n;
    return n;
}

std::size_t OffsetOfCodePoint(std::string_view text, std::size_t index) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < index && pos < text.size(); ++i) pos = Next(text, pos);
    return pos;
}

std::string Sanitize(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t len = SequenceLength(text, pos);
        if (len) out.append(text.substr(pos, len));
        pos += len ? len : 1;
    }
    return out;
}

uint32_t Decode(std::string_view text, std::size_t pos) {
    std::size_t len = SequenceLength(text, pos);
    // Also reached when pos is at or past the end, so text is never read out of range below.
    if (len == 0) return 0xFFFD;
    auto b = [&](std::size_t i) {
        return static_cast<uint32_t>(static_cast<unsigned char>(text[pos + i]));
    };
    switch (len) {
        case 1:
            return b(0);
        case 2:
            return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
        case 3:
            return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        default:
            return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) |
                   (b(3) & 0x3F);
    }
}

void Append(std::string& out, uint32_t cp) {
    // Surrogates and values above the Unicode range become U+FFFD, written as EF BF BD, so the
    // bytes added are always valid.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace tally::utf8
