// The program preview on the real main screen against obs-sim on both lines: opened from the
// status strip it shows OBS's screenshots of the program scene, about two a second, and asks
// for none once it is closed. (The decode itself is QtImageDecoder's, tested in tests/app;
// here a decoder that reads the checked header stands in for it.)
#include "MainScreenWithSim.h"
#include "link/PreviewImage.h"
#include "screens/ProgramPreview.h"

namespace tally::test {
namespace {

struct HeaderDecoder : IImageDecoder {
    void Decode(std::string bytes, int maxWidth, int maxHeight, Done done) override {
        auto image = PreviewImage::Sniff(std::move(bytes), std::min(maxWidth, maxHeight));
        std::optional<DecodedImage> out;
        if (image) {
            out = DecodedImage{image->width, image->height, {}};
            out->rgba.resize(static_cast<std::size_t>(image->width * image->height * 4));
        }
        ++decoded;
        done(std::move(out));
    }
    int decoded = 0;
};

struct ProgramPreviewTest : MainScreenWithSim {
    ProgramPreviewTest() { tp.platform.images = &decoder; }
    ~ProgramPreviewTest() override {
        // The screen goes before the decoder it may still hold.
        screen.reset();
        tp.platform.images = nullptr;
    }
    HeaderDecoder decoder;
};

TEST_F(ProgramPreviewTest, ShowsScreenshotsOfTheProgramSceneWhileOpenAndAsksForNoneWhenClosed) {
    for (int protocol : {5, 4}) {
        SCOPED_TRACE("protocol " + std::to_string(protocol));
        StartAndConnect(protocol);
        auto screenshots = [&] {
            long n = 0;
            sim->WithState([&](obssim::ObsState& s) { n = s.screenshotsSent; });
            return n;
        };
        for (int i = 0; i < 50; ++i) Frame();
        EXPECT_EQ(screenshots(), 0) << "nothing is asked for while the preview is closed";

        Tap("/Main/Safe/Status/PreviewButton");
        ASSERT_TRUE(Shown("/Preview"));
        auto& preview = *At("/Preview/Dialog/Picture").GetComponent<ProgramPreview>();
        ASSERT_TRUE(PumpUntil([&] { return preview.PicturesShown() >= 3; }));
        EXPECT_EQ(preview.Picture()->width, 320) << "obs-sim's picture at most 320 wide";
        EXPECT_EQ(preview.PicturesRefused(), 0);
        // The fake clock moves 0.01 s a frame: three pictures take at least a second.
        EXPECT_GE(tp.clock.now, 1.0 - 0.05);

        Tap("/Preview/Dialog/Close");
        EXPECT_FALSE(Shown("/Preview"));
        for (int i = 0; i < 5; ++i) Frame();  // an answer still on its way
        const long after = screenshots();
        for (int i = 0; i < 200; ++i) Frame();
        EXPECT_EQ(screenshots(), after) << "closed: no more screenshots";
        sim->Stop();
        screen.reset();
        sim.reset();
    }
}

}  // namespace
}  // namespace tally::test
