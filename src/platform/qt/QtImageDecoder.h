#pragma once
// QtImageDecoder: IImageDecoder over QImageReader on a thread of its own. The reader's size is
// checked against the caller's limit before any pixels are read, and Qt's allocation limit
// (kAllocationLimitMb) stops a header that lies; a picture that fails either way, or does not
// decode, comes back as nothing. Results reach the UI thread through the dispatcher. The
// destructor waits for a decode in progress, so declare it after the dispatcher it posts to.
#include <QThreadPool>

#include "engine/Dispatcher.h"
#include "platform/ImageDecoder.h"

namespace tally {

class QtImageDecoder : public IImageDecoder {
public:
    static constexpr int kAllocationLimitMb = 32;

    explicit QtImageDecoder(Dispatcher& dispatcher);
    ~QtImageDecoder() override;
    void Decode(std::string bytes, int maxWidth, int maxHeight, Done done) override;

    // The decode itself, on the calling thread (tests, fuzzing).
    static std::optional<DecodedImage> DecodeNow(const std::string& bytes, int maxWidth,
                                                 int maxHeight);

private:
    Dispatcher& dispatcher_;
    QThreadPool pool_;
};

}  // namespace tally
