/*
 * Turns a picture's data URI into checked image bytes without decoding any pixels. FromDataUri
 * tests the length, prefix and declared type, Base64Decode restores the bytes, and Sniff reads
 * format and size from them. Each stage returns nothing on bad input, which ends the chain.
 */
#include "link/PreviewImage.h"

#include <array>
#include <tuple>

namespace tally {

namespace {

// Bytes are widened through uint8_t because a signed char of 0xFF would otherwise fill the upper
// bits. Callers must check that four bytes exist at `at`.
std::uint32_t Big32(const std::string& b, std::size_t at) {
    return (std::uint32_t(std::uint8_t(b[at])) << 24) |
           (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint32_t(std::uint8_t(b[at + 3]));
}
std::uint32_t Big16(const std::string& b, std::size_t at) {
    return (std::uint32_t(std::uint8_t(b[at])) << 8) | std::uint32_t(std::uint8_t(b[at + 1]));
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> JpegSize(const std::string& b) {
    std::size_t at = 2;  // after SOI
    while (at + 4 <= b.size()) {
        if (std::uint8_t(b[at]) != 0xFF) return std::nullopt;
        const std::uint8_t marker = std::uint8_t(b[at + 1]);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        // These markers stand alone with no length field, so only their two bytes are skipped.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // no frame before the scan
        const std::uint32_t length = Big16(b, at + 2);
        // The length counts its own two bytes, so a smaller value is malformed.
        if (length < 2) return std::nullopt;
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > b.size() || length < 7) return std::nullopt;
            // Height comes before width in the segment: FF C0 00 11 08 04 38 07 80 gives height
            // 0x0438 = 1080 and width 0x0780 = 1920.
            return std::make_pair(Big16(b, at + 7), Big16(b, at + 5));
        }
        // The length leaves out the marker's two bytes: FF E0 00 10 at offset 2 moves on by 18, to
        // 20.
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> PreviewImage::Base64Decode(std::string_view text) {
    static const auto kTable = [] {
        std::array<std::int8_t, 256> t{};
        t.fill(-1);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) t[std::uint8_t(alphabet[i])] = static_cast<std::int8_t>(i);
        return t;
    }();
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    // One leftover character holds only 6 bits, too few for a byte.
    if (text.size() % 4 == 1) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        const std::int8_t v = kTable[std::uint8_t(c)];
        if (v < 0) return std::nullopt;
        buffer = (buffer << 6) | std::uint32_t(v);
        bits += 6;
        // For "TW" the values 19 and 22 make 1238 in 12 bits; shifting by 4 gives 77, 'M', and 4
        // bits stay for the next character.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

std::optional<EncodedImage> PreviewImage::Sniff(std::string bytes, int maxSide) {
    EncodedImage image;
    std::uint32_t width = 0, height = 0;
    static constexpr std::string_view kPng = "\x89PNG\r\n\x1a\n";
    if (bytes.size() >= 24 && std::string_view(bytes).substr(0, 8) == kPng &&
        std::string_view(bytes).substr(12, 4) == "IHDR") {
        image.format = EncodedImage::Format::Png;
        width = Big32(bytes, 16);
        height = Big32(bytes, 20);
    } else if (bytes.size() >= 4 && std::uint8_t(bytes[0]) == 0xFF &&
               std::uint8_t(bytes[1]) == 0xD8) {
        image.format = EncodedImage::Format::Jpeg;
        auto size = JpegSize(bytes);
        if (!size) return std::nullopt;
        std::tie(width, height) = *size;
    } else {
        return std::nullopt;
    }
    // Compared unsigned before the casts to int, so a huge width is refused rather than turning
    // negative.
    if (width == 0 || height == 0 || width > std::uint32_t(maxSide) ||
        height > std::uint32_t(maxSide))
        return std::nullopt;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.bytes = std::move(bytes);
    return image;
}

std::optional<EncodedImage> PreviewImage::FromDataUri(std::string_view uri, int maxSide) {
    if (uri.size() > kMaxUriBytes || !uri.starts_with("data:image/")) return std::nullopt;
    const auto comma = uri.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const std::string_view header = uri.substr(0, comma);
    if (!header.ends_with(";base64")) return std::nullopt;
    // 11 is the length of "data:image/" and 7 that of ";base64", leaving "png" or the like. This
    // only admits the URI; Sniff sets the format from the bytes.
    const std::string_view type = header.substr(11, header.size() - 11 - 7);
    if (type != "jpg" && type != "jpeg" && type != "png") return std::nullopt;
    auto bytes = Base64Decode(uri.substr(comma + 1));
    if (!bytes) return std::nullopt;
    return Sniff(std::move(*bytes), maxSide);
}

}  // namespace tally
