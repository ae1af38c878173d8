// The program preview's checks before decoding: the input is taken once as a data URI and once
// as the picture's bytes. Whatever comes back must hold what the checks promise (a PNG or JPEG
// whose header size is within the limit), so the decoder is never handed anything larger.
// The Qt decode behind them is tested in tests/app (QtImageDecoderTest); this target builds
// without Qt.
#include <string>

#include "FuzzSupport.h"
#include "link/PreviewImage.h"

using namespace tally;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(fuzz::AsText(data, size));
    auto check = [](const std::optional<EncodedImage>& image) {
        if (!image) return;
        if (image->width <= 0 || image->height <= 0 || image->width > PreviewImage::kMaxSide ||
            image->height > PreviewImage::kMaxSide)
            fuzz::Fail("a picture outside the size limit was accepted");
        if (image->bytes.size() < 4) fuzz::Fail("a picture without a header was accepted");
    };
    check(PreviewImage::FromDataUri(text));
    check(PreviewImage::FromDataUri("data:image/jpg;base64," + text));
    check(PreviewImage::Sniff(text));
    if (auto decoded = PreviewImage::Base64Decode(text); decoded && decoded->size() > size)
        fuzz::Fail("base64 decoded to more bytes than it had");
    return 0;
}
