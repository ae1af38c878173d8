#pragma once
// IImageDecoder: turns an encoded picture (JPEG or PNG bytes) into pixels off the UI thread.
// Decode returns at once; `done` runs later on the UI thread (through the dispatcher) with the
// pixels, or with nothing when the picture is broken, larger than maxWidth x maxHeight, or
// would take more memory than the decoder allows. A decoder never throws into the UI thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tally {

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top down
};

class IImageDecoder {
public:
    virtual ~IImageDecoder() = default;
    using Done = std::function<void(std::optional<DecodedImage>)>;
    virtual void Decode(std::string bytes, int maxWidth, int maxHeight, Done done) = 0;
};

}  // namespace tally
