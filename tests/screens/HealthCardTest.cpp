// The stream-health control on the real main screen against obs-sim on both lines: the strip's
// control takes the warning color while OBS drops frames (its texts stay as they are), and a
// tap on it opens the health card with the figures.
#include "MainScreenWithSim.h"

namespace tally::test {
namespace {

using HealthCardTest = MainScreenWithSim;

TEST_F(HealthCardTest, DroppedFramesTurnTheStripControlToWarningAndTheCardShowsTheFigures) {
    for (int protocol : {5, 4}) {
        SCOPED_TRACE("protocol " + std::to_string(protocol));
        StartAndConnect(protocol);
        const ColorTheme& theme = *ColorThemeController::instance()->currentTheme();
        const std::string button = "/Main/Safe/Status/HealthButton";
        EXPECT_EQ(ColorAt(button), theme.iconColor);

        sim->WithState([](obssim::ObsState& s) {
            s.streaming = true;
            s.streamStart = obssim::Clock::now();
            s.dropRatio = 0.05;
        });
        // 4.x reports drops in StreamStatus, every 2 s of OBS's own time.
        ASSERT_TRUE(PumpUntil([&] { return ColorAt(button) == theme.warningColor; }, 10));
        EXPECT_EQ(TextAt("/Main/Safe/Status/LiveText").rfind("LIVE: 00:00:0", 0), 0u);
        EXPECT_EQ(TextAt("/Main/Safe/Status/Stats").rfind("CPU: ", 0), 0u);

        Tap(button);
        ASSERT_TRUE(Shown("/Health"));
        const std::string card = "/Health/Dialog/";
        EXPECT_EQ(TextAt(card + "State"), "Streaming with problems");
        EXPECT_NE(TextAt(card + "Dropped").find(" %)"), std::string::npos)
            << TextAt(card + "Dropped");
        if (protocol == 5) {
            EXPECT_TRUE(PumpUntil([&] { return TextAt(card + "Bitrate") != "\xE2\x80\x93"; }, 5));
            EXPECT_EQ(TextAt(card + "Congestion"), "5.0 %");
        } else {
            EXPECT_NE(TextAt(card + "Bitrate"), "\xE2\x80\x93");
            EXPECT_EQ(TextAt(card + "Congestion"), "\xE2\x80\x93") << "4.x does not report it";
        }
        EXPECT_EQ(TextAt(card + "FreeDisk"), "78.1");
        EXPECT_EQ(TextAt(card + "Reconnecting"), "No");

        sim->WithState([](obssim::ObsState& s) { s.reconnecting = true; });
        if (protocol == 5) {
            EXPECT_TRUE(PumpUntil([&] { return TextAt(card + "Reconnecting") == "Yes"; }));
        }
        Tap(card + "Close");
        EXPECT_FALSE(Shown("/Health"));
        sim->Stop();
        screen.reset();
        sim.reset();
    }
}

}  // namespace
}  // namespace tally::test
