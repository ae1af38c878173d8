/*
 * Turns encoded image bytes into tightly packed RGBA pixels within a size limit. Decode() runs
 * DecodeNow() on a pool thread and posts the result to the dispatcher, which runs the callback; an
 * image that cannot be used arrives there as an empty optional.
 */
#include "platform/qt/QtImageDecoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <cstring>

namespace tally {

QtImageDecoder::QtImageDecoder(Dispatcher& dispatcher) : dispatcher_(dispatcher) {
    // With one thread, images are decoded one at a time.
    pool_.setMaxThreadCount(1);
    QImageReader::setAllocationLimit(kAllocationLimitMb);
}

QtImageDecoder::~QtImageDecoder() {
    // Drops the queued decodes, whose callbacks then never run, and waits for the running one,
    // which still uses dispatcher_.
    pool_.clear();
    pool_.waitForDone();
}

std::optional<DecodedImage> QtImageDecoder::DecodeNow(const std::string& bytes, int maxWidth,
                                                      int maxHeight) {
    // Wraps the bytes without copying, so they must outlive the reader.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size is read ahead of the pixels, so an image over the limit is refused before it is
    // decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() <= 0 || size.height() <= 0 || size.width() > maxWidth ||
        size.height() > maxHeight)
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull() || image.width() > maxWidth || image.height() > maxHeight)
        return std::nullopt;
    image = image.convertToFormat(QImage::Format_RGBA8888);
    if (image.isNull()) return std::nullopt;
    DecodedImage out;
    out.width = image.width();
    out.height = image.height();
    const std::size_t row = static_cast<std::size_t>(out.width) * 4;
    out.rgba.resize(row * static_cast<std::size_t>(out.height));
    // Copied row by row, because a scan line's stride is Qt's choice: a width of 3 takes 12 bytes
    // from each.
    for (int y = 0; y < out.height; ++y)
        std::memcpy(out.rgba.data() + row * static_cast<std::size_t>(y), image.constScanLine(y),
                    row);
    return out;
}

void QtImageDecoder::Decode(std::string bytes, int maxWidth, int maxHeight, Done done) {
    pool_.start(
        [this, bytes = std::move(bytes), maxWidth, maxHeight, done = std::move(done)]() mutable {
            std::optional<DecodedImage> image;
            try {
                image = DecodeNow(bytes, maxWidth, maxHeight);
            } catch (...) {
                // An exception becomes an empty result, so the callback is still posted.
                image.reset();
            }
            dispatcher_.Post([done = std::move(done), image = std::move(image)]() mutable {
                done(std::move(image));
            });
        });
}

}  // namespace tally
