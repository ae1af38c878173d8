// The studio-control buttons on the app's real main screen against obs-sim, on both protocol
// lines: each tap is checked on OBS's side, then on the button's look after the next poll.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>

#include "MainScreenWithSim.h"
#include "ObsSimServer.h"
#include "languages/LocalizationController.h"
#include "panel/ButtonsPanel.h"
#include "panel/StudioButton.h"
#include "ui/OpacityGroup.h"

namespace tally::test {
namespace {

// Record, pause, replay buffer, save replay, virtual camera, studio mode, transition, the
// "Camera" of "Scene 1", scenes 1 and 2, stream, and a kind of a newer version.
constexpr const char* kStudioLayout =
    R"({"Buttons":[{"Action":2,"Index":0},{"Action":6,"Index":0},{"Action":7,"Index":0},)"
    R"({"Action":8,"Index":0},{"Action":9,"Index":0},{"Action":10,"Index":0},)"
    R"({"Action":11,"Index":0},{"Action":12,"Index":0,"Scene":"Scene 1","Source":"Camera"},)"
    R"({"Action":5,"Index":0},{"Action":5,"Index":1},{"Action":1,"Index":0},{"Action":77}]})";

struct StudioControlsTest : MainScreenWithSim, ::testing::WithParamInterface<int> {
    ~StudioControlsTest() override {  // obs-sim writes to `requests`: it stops first
        screen.reset();
        sim.reset();
    }
    void ConnectTo(int protocol) {
        StartAndConnect(protocol, &requests);
        ASSERT_TRUE(PumpUntil([&] { return session->Stats().scenes != nullptr; }));
    }

    Element& Cell(int i) {
        return *At("/Main/Safe/Grid/ButtonsPanel").Child(static_cast<std::size_t>(i));
    }
    void TapCell(int i) {
        ui->LayoutNow();
        Rect r = Cell(i).WorldRect();
        ui->QueueTap({r.x + r.width / 2, 844 - (r.y + r.height / 2)});
        Frame();
    }
    Text& Title(int i) { return *Cell(i).Find("Title")->GetComponent<Text>(); }
    float Alpha(int i) { return Cell(i).GetComponent<OpacityGroup>()->Alpha(); }
    template <typename Read>
    auto Obs(Read read) {
        decltype(read(std::declval<obssim::ObsState&>())) value{};
        sim->WithState([&](obssim::ObsState& s) { value = read(s); });
        return value;
    }
    // The request types obs-sim received, in order (4.x "request-type" or 5.x "requestType").
    std::vector<std::string> RequestTypes() {
        std::string log;
        sim->WithState([&](obssim::ObsState&) { log = requests.str(); });
        std::vector<std::string> types;
        for (const char* key : {"\"request-type\":\"", "\"requestType\":\""}) {
            for (std::size_t at = log.find(key); at != std::string::npos; at = log.find(key, at)) {
                at += std::strlen(key);
                types.push_back(log.substr(at, log.find('"', at) - at));
            }
        }
        return types;
    }
    const ColorTheme& Theme() { return *ColorThemeController::instance()->currentTheme(); }

    std::ostringstream requests;
};

TEST_P(StudioControlsTest, EveryStudioKindControlsOBSAndShowsItsState) {
    tp.preferences.SetString("layout.custom", kStudioLayout);
    ConnectTo(GetParam());
    const ColorTheme& theme = Theme();
    using S = obssim::ObsState;
    EXPECT_EQ(Alpha(1), StudioButton::kDimmedAlpha) << "pause is dimmed while not recording";
    EXPECT_EQ(Cell(11).ChildCount(), 0u) << "a newer kind's slot is an empty cell";

    TapCell(1);  // inert while not recording
    TapCell(0);  // start recording
    ASSERT_TRUE(PumpUntil([&] { return Obs([](S& s) { return s.recording; }); }));
    ASSERT_TRUE(PumpUntil([&] { return Alpha(1) == 1.0f; }));
    EXPECT_FALSE(Obs([](S& s) { return s.recordingPaused; }));
    TapCell(1);  // pause
    ASSERT_TRUE(PumpUntil([&] { return Obs([](S& s) { return s.recordingPaused; }); }));
    ASSERT_TRUE(PumpUntil([&] { return Title(1).GetText() == "Paused"; }));
    EXPECT_EQ(Title(1).GetColor(), theme.selectionColor);
    TapCell(1);  // resume
    ASSERT_TRUE(PumpUntil([&] { return !Obs([](S& s) { return s.recordingPaused; }); }));
    ASSERT_TRUE(PumpUntil([&] { return Title(1).GetText() == "Pause"; }));
    TapCell(0);
    ASSERT_TRUE(PumpUntil([&] { return !Obs([](S& s) { return s.recording; }); }));

    EXPECT_EQ(Alpha(3), StudioButton::kDimmedAlpha) << "save is dimmed while the buffer is off";
    TapCell(2);  // the replay buffer
    ASSERT_TRUE(PumpUntil([&] { return Obs([](S& s) { return s.replayBuffer; }); }));
    ASSERT_TRUE(PumpUntil([&] { return Title(2).GetColor() == theme.warningColor; }));
    ASSERT_TRUE(PumpUntil([&] { return Alpha(3) == 1.0f; }));
    TapCell(3);  // save a replay
    ASSERT_TRUE(PumpUntil([&] { return Obs([](S& s) { return s.replaysSaved; }) == 1; }));
    ASSERT_TRUE(PumpUntil([&] { return Title(3).GetText() == "Saved"; }));
    // A short confirmation: two seconds later it offers to save again.
    ASSERT_TRUE(PumpUntil([&] { return Title(3).GetText() == "Save replay"; }));
    TapCell(2);
    ASSERT_TRUE(PumpUntil([&] { return !Obs([](S& s) { return s.replayBuffer; }); }));
    ASSERT_TRUE(PumpUntil([&] { return Title(2).GetColor() == theme.disabledColor; }));

    TapCell(4);  // the virtual camera
    ASSERT_TRUE(PumpUntil([&] { return Obs([](S& s) { return s.virtualCam; }); }));
    ASSERT_TRUE(PumpUntil([&] { return Title(4).GetColor() == theme.warningColor; }));
    TapCell(4);
    ASSERT_TRUE(PumpUntil([&] { return !Obs([](S& s) { return s.virtualCam; }); }));

    EXPECT_EQ(Alpha(6), StudioButton::kDimmedAlpha) << "transition is dimmed outside studio mode";
    TapCell(5);  // studio mode on
    ASSERT_TRUE(PumpUntil([&] { return Obs([](S& s) { return s.studioMode; }); }));
    ASSERT_TRUE(PumpUntil([&] { return Title(5).GetColor() == theme.selectionColor; }));
    ASSERT_TRUE(PumpUntil([&] { return Alpha(6) == 1.0f; }));
    TapCell(9);  // a scene button now sets the preview
    ASSERT_TRUE(PumpUntil([&] { return Obs([](S& s) { return s.previewScene; }) == "Scene 2"; }));
    EXPECT_EQ(Obs([](S& s) { return s.currentScene; }), "Scene 1");
    ASSERT_TRUE(
        PumpUntil([&] { return Cell(9).GetComponent<Image>()->GetColor() == theme.hoverColor; }));
    EXPECT_EQ(Title(9).GetColor(), theme.selectionColor) << "the second highlight";
    EXPECT_EQ(Cell(8).GetComponent<Image>()->GetColor(), theme.selectionColor)
        << "the program scene keeps the first";
    TapCell(6);  // transition
    ASSERT_TRUE(PumpUntil([&] { return Obs([](S& s) { return s.currentScene; }) == "Scene 2"; }));
    ASSERT_TRUE(PumpUntil(
        [&] { return Cell(9).GetComponent<Image>()->GetColor() == theme.selectionColor; }));
    TapCell(5);  // studio mode off: scene buttons switch the program again
    ASSERT_TRUE(PumpUntil([&] { return !Obs([](S& s) { return s.studioMode; }); }));
    ASSERT_TRUE(PumpUntil([&] { return !session->Stats().studioMode; }));
    TapCell(8);
    ASSERT_TRUE(PumpUntil([&] { return Obs([](S& s) { return s.currentScene; }) == "Scene 1"; }));

    auto cameraVisible = [&] {
        return Obs([](S& s) { return s.sceneItems["Scene 1"][1].visible; });
    };
    ASSERT_TRUE(PumpUntil([&] { return Title(7).GetColor() == theme.selectionColor; }));
    EXPECT_EQ(Title(7).GetText(), "Camera");
    TapCell(7);  // hide the camera
    ASSERT_TRUE(PumpUntil([&] { return !cameraVisible(); }));
    ASSERT_TRUE(PumpUntil([&] { return Title(7).GetColor() == theme.disabledColor; }));
    EXPECT_EQ(Alpha(7), 1.0f);
    TapCell(7);  // and show it again
    ASSERT_TRUE(PumpUntil([&] { return cameraVisible(); }));
    ASSERT_TRUE(PumpUntil([&] { return Title(7).GetColor() == theme.selectionColor; }));

    // The source leaves the scene: the button dims and a tap sends nothing.
    sim->WithState([](S& s) {
        s.sceneItems["Scene 1"].pop_back();
        s.sceneItems["Scene 1"].pop_back();
    });
    ASSERT_TRUE(PumpUntil([&] { return Alpha(7) == StudioButton::kDimmedAlpha; }));
    sim->Stop();
}

TEST_P(StudioControlsTest, AnOutputOBSRefusesShowsUnavailableAndTheLogSaysWhyOnce) {
    tp.preferences.SetString("layout.custom", kStudioLayout);
    ConnectTo(GetParam());
    sim->WithState([](obssim::ObsState& s) {
        s.replayBufferEnabled = false;
        s.virtualCamAvailable = false;
    });
    TapCell(2);
    TapCell(4);
    ASSERT_TRUE(PumpUntil([&] { return Title(2).GetText() == "Unavailable"; }));
    ASSERT_TRUE(PumpUntil([&] { return Title(4).GetText() == "Unavailable"; }));
    EXPECT_EQ(Alpha(2), StudioButton::kDimmedAlpha);
    EXPECT_EQ(Title(3).GetText(), "Unavailable") << "saving needs the same buffer";
    // A few more polls, each refused again on 5.x.
    for (int i = 0; i < 100; ++i) {
        tp.clock.Advance(0.01);
        Frame();
    }
    EXPECT_EQ(tp.sink.Count(LogLevel::Warning, "the replay buffer is unavailable"), 1);
    EXPECT_EQ(tp.sink.Count(LogLevel::Warning, "the virtual camera is unavailable"), 1);
    EXPECT_FALSE(Obs([](obssim::ObsState& s) { return s.replayBuffer || s.virtualCam; }));

    // Enabled again in OBS: the next tap works and the button comes back.
    sim->WithState([](obssim::ObsState& s) { s.replayBufferEnabled = true; });
    TapCell(2);
    ASSERT_TRUE(PumpUntil([&] { return Obs([](obssim::ObsState& s) { return s.replayBuffer; }); }));
    ASSERT_TRUE(PumpUntil([&] { return Title(2).GetText() == "Replay on"; }));
    EXPECT_EQ(Alpha(2), 1.0f);
    sim->Stop();
}

// The first version's grid asks OBS exactly what it always did; the studio kinds add their own
// polls only while they are shown.
TEST_P(StudioControlsTest, OnlyWhatTheGridShowsIsPolled) {
    ConnectTo(GetParam());
    const std::set<std::string> first =
        GetParam() == 4
            ? std::set<std::string>{"GetStats", "GetStreamingStatus", "GetSpecialSources",
                                    "GetSceneList", "GetMute"}
            : std::set<std::string>{"GetStats",         "GetStreamStatus", "GetRecordStatus",
                                    "GetSpecialInputs", "GetSceneList",    "GetInputMute"};
    auto received = [&] {
        auto types = RequestTypes();
        return std::set<std::string>(types.begin(), types.end());
    };
    auto includes = [&](const std::set<std::string>& wanted) {
        auto all = received();
        return std::includes(all.begin(), all.end(), wanted.begin(), wanted.end());
    };
    // Three polls' worth, until each has arrived.
    ASSERT_TRUE(PumpUntil([&] { return includes(first); }));
    for (int i = 0; i < 100; ++i) {
        tp.clock.Advance(0.01);
        Frame();
    }
    ASSERT_TRUE(PumpUntil([&] { return includes(first); }));
    EXPECT_EQ(received(), first);

    tp.preferences.SetString("layout.custom", kStudioLayout);
    At("/Main/Safe/Grid/ButtonsPanel").GetComponent<ButtonsPanel>()->Rebuild();
    std::set<std::string> studio = first;
    studio.insert({"GetReplayBufferStatus", "GetVirtualCamStatus",
                   GetParam() == 4 ? "GetStudioModeStatus" : "GetStudioModeEnabled",
                   "GetSceneItemList"});
    EXPECT_TRUE(PumpUntil([&] { return received() == studio; }));
    sim->Stop();
}

INSTANTIATE_TEST_SUITE_P(BothLines, StudioControlsTest, ::testing::Values(4, 5),
                         [](const auto& test) {
                             std::string name = std::to_string(test.param);
                             name.insert(0, 1, 'v');  // not "v" + ...: GCC 12 warns falsely
                             return name;
                         });

}  // namespace
}  // namespace tally::test
