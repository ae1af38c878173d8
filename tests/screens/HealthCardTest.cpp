// The stream-health control on the real main screen against obs-sim on both lines: the strip's
// control takes the warning color while OBS drops frames (its texts stay as they are), and a
// tap on it opens the health card with the figures.
#include <gtest/gtest.h>

#include "ObsSimServer.h"
#include "ScreenFixture.h"
#include "events/EventsComponents.h"
#include "languages/LanguagesComponents.h"
#include "languages/LocalizationController.h"
#include "link/diagnostics/DiagnosticsComponents.h"
#include "panel/PanelComponents.h"
#include "platform/NetworkInterfaces.h"
#include "platform/Pinger.h"
#include "prompts/PromptsComponents.h"

namespace tally::test {
namespace {

struct HealthCardTest : ScreensFixture {
    HealthCardTest() {
        LocalizationController::ResetInstance();
        RegisterLanguagesComponents(tp.registry);
        RegisterPanelComponents(tp.registry);
        RegisterEventsComponents(tp.registry);
        RegisterPromptsComponents(tp.registry);
        RegisterDiagnosticsComponents(
            tp.registry,
            NetworkServices{&interfaces, [] { return std::make_unique<IcmpPinger>(true); }});
    }
    ~HealthCardTest() override {
        screen.reset();
        sim.reset();
        LocalizationController::ResetInstance();
    }
    void StartAndConnect(int protocol) {
        obssim::SimOptions options;
        options.port = 0;
        options.protocol = protocol;
        sim = std::make_unique<obssim::ObsSimServer>(options);
        sim->Start();
        tp.preferences.SetInt("info_shown", 1);
        tp.preferences.SetInt("SessionsCount", 1);
        tp.preferences.SetString("server.ip", "127.0.0.1");
        tp.preferences.SetString("server.port", std::to_string(sim->Port()));
        screen = tp.MakeScreen();
        ui = std::make_unique<UiSystem>(*screen, tp.keyboard);
        ui->SetScreenSize({390, 844});
        loop = std::make_unique<FrameLoop>(*screen, tp.dispatcher, tp.preferences);
        loop->AddStage(*ui);
        ASSERT_TRUE(screen->Load("screens/main.json"));
        session = At("/Main/ServerCommunication").GetComponent<ServerCommunication>();
        for (int i = 0; i < 3; ++i) Frame();
        Tap("/Connect/Dialog/ConnectButton");
        ASSERT_TRUE(PumpUntil([&] { return !Shown("/Connect"); }));
    }
    FixedNetworkInterfaces interfaces{{NetworkInterface{"lo", true, true, {}}}};
    std::unique_ptr<obssim::ObsSimServer> sim;
};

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
