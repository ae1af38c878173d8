#pragma once
// PreviewImage: the checks a screenshot from OBS passes before anything decodes it. OBS sends
// the picture as a data URI ("data:image/jpg;base64,...", 5.x imageData, 4.x img). It is taken
// only when it is a JPEG or PNG data URI no longer than kMaxUriBytes whose base64 is valid, and
// whose header (PNG IHDR, JPEG start-of-frame) gives a size within the limits; anything else is
// nothing (the preview shows its placeholder). The decoder then caps its allocation again, so
// a header that lies cannot make it allocate more. Plain C++, no toolkit: fuzzed as it stands.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tally {

struct EncodedImage {
    enum class Format { Jpeg, Png };
    Format format = Format::Jpeg;
    std::string bytes;
    int width = 0;
    int height = 0;
};

class PreviewImage {
public:
    static constexpr std::size_t kMaxUriBytes = 4 << 20;
    static constexpr int kMaxSide = 1920;

    static std::optional<EncodedImage> FromDataUri(std::string_view uri, int maxSide = kMaxSide);
    // The size in a PNG or JPEG header; none when the bytes are neither or it cannot be found.
    static std::optional<EncodedImage> Sniff(std::string bytes, int maxSide = kMaxSide);
    static std::optional<std::string> Base64Decode(std::string_view text);
};

}  // namespace tally
