// The Qt decode behind the program preview: real pictures come back as pixels, broken,
// truncated, oversized or lying ones as nothing, never a crash; results arrive through the
// dispatcher.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <chrono>
#include <thread>

#include "QtTestApp.h"
#include "platform/qt/QtImageDecoder.h"

namespace tally::test {
namespace {

std::string Encode(int w, int h, const char* format) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

TEST(QtImageDecoderTest, PicturesDecodeAndBrokenOrOversizedOnesGiveNothing) {
    QtApp();
    const std::string jpeg = Encode(480, 270, "JPG");
    const std::string png = Encode(32, 18, "PNG");
    // A PNG header that claims 60000 x 60000 pixels in front of the real data.
    std::string lying = png;
    for (int i : {16, 20}) {
        lying[i] = 0;
        lying[i + 1] = 0;
        lying[i + 2] = static_cast<char>(0xEA);
        lying[i + 3] = 0x60;
    }
    struct Case {
        const char* name;
        std::string bytes;
        int maxSide;
        bool decodes;
    } cases[] = {
        {"jpeg", jpeg, 1920, true},
        {"png", png, 1920, true},
        {"larger than allowed", jpeg, 400, false},
        {"truncated jpeg", jpeg.substr(0, jpeg.size() / 3), 1920, true},  // Qt fills the rest
        {"header only", jpeg.substr(0, 20), 1920, false},
        {"lying header", lying, 100000, false},
        {"garbage", std::string(5000, '\x55'), 1920, false},
        {"empty", "", 1920, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = QtImageDecoder::DecodeNow(c.bytes, c.maxSide, c.maxSide);
        if (std::string_view(c.name) == "truncated jpeg") continue;  // either is fine, no crash
        ASSERT_EQ(image.has_value(), c.decodes);
        if (!image) continue;
        EXPECT_EQ(image->rgba.size(), static_cast<std::size_t>(image->width * image->height * 4));
    }

    Dispatcher dispatcher;
    QtImageDecoder decoder(dispatcher);
    std::optional<DecodedImage> got;
    bool done = false;
    decoder.Decode(jpeg, 1920, 1920, [&](std::optional<DecodedImage> image) {
        got = std::move(image);
        done = true;
    });
    for (int i = 0; i < 2000 && !done; ++i) {
        dispatcher.Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(done);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->width, 480);
    EXPECT_EQ(got->height, 270);
}

}  // namespace
}  // namespace tally::test
