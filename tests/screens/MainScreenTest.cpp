// The app's real main screen (assets/screens/main.json) against obs-sim on loopback, driven by
// taps through the toolkit's hit testing.
#include <gtest/gtest.h>

#include "ObsSimServer.h"
#include "ScreenFixture.h"
#include "events/EventsComponents.h"
#include "languages/LanguagesComponents.h"
#include "languages/LocalizationController.h"
#include "panel/PanelComponents.h"
#include "prompts/PromptsComponents.h"

namespace tally::test {
namespace {

struct MainScreenTest : ScreensFixture {
    MainScreenTest() {
        LocalizationController::ResetInstance();
        RegisterLanguagesComponents(tp.registry);
        RegisterPanelComponents(tp.registry);
        RegisterEventsComponents(tp.registry);
        RegisterPromptsComponents(tp.registry);
    }
    ~MainScreenTest() override {
        screen.reset();
        LocalizationController::ResetInstance();
    }
    void LoadMain() {
        screen = tp.MakeScreen();
        ui = std::make_unique<UiSystem>(*screen, tp.keyboard);
        ui->SetScreenSize({390, 844});
        loop = std::make_unique<FrameLoop>(*screen, tp.dispatcher, tp.preferences);
        loop->AddStage(*ui);
        ASSERT_TRUE(screen->Load("screens/main.json"));
        session = At("/Main/ServerCommunication").GetComponent<ServerCommunication>();
        for (int i = 0; i < 3; ++i) Frame();
    }
};

TEST_F(MainScreenTest, LoadsWithoutWarnings) {
    tp.preferences.SetInt("info_shown", 1);
    tp.preferences.SetInt("SessionsCount", 1);
    LoadMain();
    for (const auto& line : tp.sink.Texts(LogLevel::Warning)) ADD_FAILURE() << line;
    EXPECT_TRUE(Shown("/Connect"));
    EXPECT_FALSE(Shown("/Error"));
    EXPECT_FALSE(Shown("/Popups"));
    EXPECT_FALSE(session->useLocalhost);
}

TEST_F(MainScreenTest, TheConnectDialogCoversTheGridAndSettingsStayReachable) {
    tp.preferences.SetInt("info_shown", 1);
    tp.preferences.SetInt("SessionsCount", 1);
    LoadMain();
    ui->LayoutNow();
    Element& grid = At("/Main/Safe/Grid/ButtonsPanel");
    ASSERT_GT(grid.ChildCount(), 0u);
    Rect cell = grid.Child(0)->WorldRect();
    Graphic* top = ui->RaycastGraphic({cell.x + cell.width / 2, 844 - (cell.y + cell.height / 2)});
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetElement().Path().rfind("/Connect", 0), 0u) << top->GetElement().Path();
    Tap("/Connect/Dialog/Settings");
    EXPECT_TRUE(Shown("/Settings"));
    Tap("/Settings/Safe/Close");
    EXPECT_FALSE(Shown("/Settings"));
}

TEST_F(MainScreenTest, AgainstObsSimTheStatusStripShowsLiveAndRecordingThenTheDrop) {
    obssim::SimOptions options;
    options.port = 0;
    obssim::ObsSimServer obs(options);
    obs.Start();
    tp.preferences.SetInt("info_shown", 1);
    tp.preferences.SetInt("SessionsCount", 1);
    tp.preferences.SetString("server.ip", "127.0.0.1");
    tp.preferences.SetString("server.port", std::to_string(obs.Port()));
    LoadMain();
    Tap("/Connect/Dialog/ConnectButton");
    ASSERT_TRUE(PumpUntil([&] { return !Shown("/Connect"); }));
    ASSERT_TRUE(PumpUntil([&] { return TextAt("/Main/Safe/Status/ConnText") == "Connected to 127.0.0.1"; }));
    EXPECT_EQ(ColorAt("/Main/Safe/Status/Dot"), (Color{0, 1, 0, 1}));

    obs.WithState([](obssim::ObsState& s) {
        s.streaming = s.recording = true;
        s.streamStart = s.recordStart = obssim::Clock::now();
    });
    const ColorTheme& theme = *ColorThemeController::instance()->currentTheme();
    ASSERT_TRUE(PumpUntil([&] { return ColorAt("/Main/Safe/Status/LiveDot") == theme.warningColor &&
                                       ColorAt("/Main/Safe/Status/RecDot") == theme.warningColor; }));
    EXPECT_EQ(TextAt("/Main/Safe/Status/LiveText").rfind("LIVE: 00:00:0", 0), 0u);
    EXPECT_EQ(TextAt("/Main/Safe/Status/RecText").rfind("REC: 00:00:0", 0), 0u);
    EXPECT_EQ(ColorAt("/Main/Safe/Status/LinkIcon"), theme.selectionColor);

    obs.CloseAll();
    ASSERT_TRUE(PumpUntil([&] { return Shown("/Connect"); }));
    EXPECT_EQ(ColorAt("/Main/Safe/Status/Dot"), (Color{1, 0, 0, 1}));
    EXPECT_EQ(TextAt("/Main/Safe/Status/ConnText"), "Connected to 127.0.0.1") << "the strip keeps its last texts";
    EXPECT_FALSE(Shown("/Error"));
    obs.Stop();
}

TEST_F(MainScreenTest, ARefusedPortShowsTheErrorDialogOverTheConnectDialog) {
    // A port nobody listens on: bind one, learn its number, close it again.
    obssim::SimOptions options;
    options.port = 0;
    unsigned short port;
    {
        obssim::ObsSimServer probe(options);
        probe.Start();
        port = probe.Port();
        probe.Stop();
    }
    tp.preferences.SetInt("info_shown", 1);
    tp.preferences.SetInt("SessionsCount", 1);
    tp.preferences.SetString("server.ip", "127.0.0.1");
    tp.preferences.SetString("server.port", std::to_string(port));
    LoadMain();
    Tap("/Connect/Dialog/ConnectButton");
    ASSERT_TRUE(PumpUntil([&] { return Shown("/Error"); }));
    EXPECT_TRUE(Shown("/Connect"));
    ASSERT_TRUE(session->ErrorDescription().has_value());
    Tap("/Error/Dialog/Close");
    EXPECT_FALSE(Shown("/Error"));
}

}  // namespace
}  // namespace tally::test
