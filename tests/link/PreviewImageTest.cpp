// What a screenshot from OBS must be before it is decoded: a JPEG or PNG data URI of valid
// base64 whose header gives a size within the limit.
#include <gtest/gtest.h>

#include <string>

#include "link/PreviewImage.h"

namespace tally::test {
namespace {

// Each group of three bytes becomes 24 bits, read back as four 6-bit indexes into the alphabet. A
// short last group is padded: the "lo" of "hello" gives "bG8=". The cast to unsigned char matters
// because a byte such as 0xFF would otherwise be sign-extended and overwrite the higher bits.
std::string Base64(const std::string& bytes) {
    static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
        out += a[(v >> 18) & 63];
        out += a[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? a[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? a[v & 63] : '=';
    }
    return out;
}
// Writes a PNG only as far as the end of the IHDR fields, with no checksum and no pixel data, so
// an accepted case shows that the header alone decides. Strings holding zero bytes carry an
// explicit length, or they would end at the first zero.
std::string Png(unsigned w, unsigned h) {
    std::string b = "\x89PNG\r\n\x1a\n";
    b += std::string("\0\0\0\x0dIHDR", 8);
    // Width comes first, and both values are big-endian: 320 is written as 00 00 01 40.
    for (unsigned v : {w, h})
        for (int s = 24; s >= 0; s -= 8) b += static_cast<char>((v >> s) & 0xFF);
    b += std::string("\x08\x02\0\0\0", 5);
    return b;
}
// Unlike PNG, the frame header holds 16-bit values with the height before the width, so 480 by 270
// is written as 01 0E 01 E0. Swapping them would still parse but report the sides reversed.
std::string Jpeg(unsigned w, unsigned h) {
    std::string b = "\xFF\xD8";
    b += std::string("\xFF\xE0\x00\x04\x00\x00", 6);  // an APP0 segment to skip
    b += std::string("\xFF\xC0\x00\x11\x08", 5);
    b += static_cast<char>(h >> 8);
    b += static_cast<char>(h & 0xFF);
    b += static_cast<char>(w >> 8);
    b += static_cast<char>(w & 0xFF);
    b += std::string("\x03\x01\x22\x00", 4);
    return b;
}

// The rows sit on both sides of the limits: width 1920 passes and 1921 does not, and a zero side
// is refused. In the last row the prefix alone pushes the URI past kMaxUriBytes.
TEST(PreviewImageTest, OnlyJpegAndPngDataUrisOfAllowedSizeArePassedOn) {
    struct Case {
        std::string uri;
        bool taken;
        int width, height;
    } cases[] = {
        {"data:image/jpg;base64," + Base64(Jpeg(480, 270)), true, 480, 270},
        {"data:image/jpeg;base64," + Base64(Jpeg(1920, 1080)), true, 1920, 1080},
        {"data:image/png;base64," + Base64(Png(320, 180)), true, 320, 180},
        {"data:image/png;base64," + Base64(Png(100000, 100000)), false, 0, 0},
        {"data:image/jpg;base64," + Base64(Jpeg(1921, 10)), false, 0, 0},
        {"data:image/png;base64," + Base64(Png(0, 10)), false, 0, 0},
        {"data:image/png;base64," + Base64(Jpeg(48, 27)), true, 48, 27},  // sniffed, not named
        {"data:image/gif;base64," + Base64(Png(10, 10)), false, 0, 0},
        {"data:image/png," + Png(10, 10), false, 0, 0},
        {"data:image/png;base64,%%%%", false, 0, 0},
        {"data:image/png;base64," + Base64("GIF89a not a picture"), false, 0, 0},
        {"data:image/jpg;base64," + Base64(std::string("\xFF\xD8\xFF\xDA\x00\x02", 6)), false, 0,
         0},
        {"http://example.invalid/picture.png", false, 0, 0},
        {"", false, 0, 0},
        {"data:image/jpg;base64," + std::string(PreviewImage::kMaxUriBytes, 'A'), false, 0, 0},
    };
    for (const auto& c : cases) {
        // The trace is cut because the last URI is longer than kMaxUriBytes and would flood the
        // output.
        SCOPED_TRACE(c.uri.substr(0, 60));
        auto image = PreviewImage::FromDataUri(c.uri);
        ASSERT_EQ(image.has_value(), c.taken);
        if (!image) continue;
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
    }
}

// Empty input decodes to an empty string, which is a success and not a refusal. A single character
// is refused since it carries 6 bits, too few for a byte.
TEST(PreviewImageTest, Base64DecodesWithAndWithoutPaddingAndRefusesOtherCharacters) {
    EXPECT_EQ(PreviewImage::Base64Decode("aGVsbG8="), "hello");
    EXPECT_EQ(PreviewImage::Base64Decode("aGVsbG8"), "hello");
    EXPECT_EQ(PreviewImage::Base64Decode(""), "");
    EXPECT_FALSE(PreviewImage::Base64Decode("aGVs bG8="));
    EXPECT_FALSE(PreviewImage::Base64Decode("a"));
}

}  // namespace
}  // namespace tally::test
