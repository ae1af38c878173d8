// Names and timecodes from OBS on their way to the screen: a 1 MiB name and a direction
// override reach the real main screen against obs-sim on loopback; what the painter gets is
// short and cannot reorder anything, and the commands still carry OBS's exact names.
#include <gtest/gtest.h>

#include "MainScreenFixture.h"
#include "ObsSimServer.h"
#include "TextRecordingPainter.h"
#include "languages/LocalizationController.h"
#include "link/ServerText.h"
#include "ui/Painter.h"
#include "ui/Utf8.h"

namespace tally::test {
namespace {

bool HasDirectionControl(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size(); pos = utf8::Next(text, pos))
        if (server_text::IsDirectionControl(utf8::Decode(text, pos))) return true;
    return false;
}

std::string Repeat(std::string_view piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

struct ServerTextsOnScreenTest : MainScreenFixture {
    ~ServerTextsOnScreenTest() override {
        screen.reset();
        if (sim) sim->Stop();
        sim.reset();
    }

    // obs-sim on an ephemeral port with OBS's names set by `names`, the real main screen
    // connected to it, and the recording painter drawing it.
    void ConnectTo(const std::function<void(obssim::ObsState&)>& names) {
        obssim::SimOptions options;
        options.port = 0;
        sim = std::make_unique<obssim::ObsSimServer>(options);
        sim->Start();
        sim->WithState([&](obssim::ObsState& s) {
            names(s);
            for (const auto& [key, name] : s.specialSources) s.muted.try_emplace(name, false);
        });
        tp.preferences.SetInt("info_shown", 1);
        tp.preferences.SetInt("SessionsCount", 1);
        tp.preferences.SetString("server.ip", "127.0.0.1");
        tp.preferences.SetString("server.port", std::to_string(sim->Port()));
        screen = tp.MakeScreen();
        ui = std::make_unique<UiSystem>(*screen, tp.keyboard);
        ui->SetScreenSize({390, 844});
        ui->SetPainter(&painter);
        loop = std::make_unique<FrameLoop>(*screen, tp.dispatcher, tp.preferences);
        loop->AddStage(*ui);
        ASSERT_TRUE(screen->Load("screens/main.json"));
        session = At("/Main/ServerCommunication").GetComponent<ServerCommunication>();
        for (int i = 0; i < 3; ++i) Frame();
        Tap("/Connect/Dialog/ConnectButton");
        ASSERT_TRUE(PumpUntil([&] { return !Shown("/Connect"); }));
    }
    Text& Title(int cell) {
        return *At("/Main/Safe/Grid/ButtonsPanel")
                    .Child(static_cast<std::size_t>(cell))
                    ->Find("Title")
                    ->GetComponent<Text>();
    }
    void TapCell(int cell) {
        ui->LayoutNow();
        Rect r =
            At("/Main/Safe/Grid/ButtonsPanel").Child(static_cast<std::size_t>(cell))->WorldRect();
        ui->QueueTap({r.x + r.width / 2, 844 - (r.y + r.height / 2)});
        Frame();
    }
    template <typename Read>
    auto Obs(Read read) {
        decltype(read(std::declval<obssim::ObsState&>())) value{};
        sim->WithState([&](obssim::ObsState& s) { value = read(s); });
        return value;
    }

    std::unique_ptr<obssim::ObsSimServer> sim;
    TextRecordingPainter painter;
};

// Default layout: stream, record, mic 1, desktop 1, mic 2, desktop 2, scenes 0 to 5.
TEST_F(ServerTextsOnScreenTest, AMegabyteNameIsShownCutWhileCommandsSendItWhole) {
    // The multi-byte letter sits across the 255th code point, where the cut falls.
    const std::string micName = Repeat("m", 254) + "\u00e9\u00e9" + Repeat("m", 1 << 20);
    const std::string sceneName = Repeat("\u6f22", 1 << 18) + " 2";
    ConnectTo([&](obssim::ObsState& s) {
        s.specialSources = {{"mic-1", micName}, {"desktop-1", "Desktop Audio"}};
        s.scenes = {"Scene 1", sceneName};
    });
    // Every poll carries the megabyte names: the waits allow for a sanitizer on a busy machine.
    constexpr double kSlowPolls = 30;
    ASSERT_TRUE(PumpUntil(
        [&] {
            return Title(2).GetText() != "Mic-1" && Title(7).GetText() != "" &&
                   session->Stats().mic1 == micName;
        },
        kSlowPolls));
    EXPECT_EQ(Title(2).GetText(), Repeat("m", 254) + "\u00e9\u2026");
    EXPECT_EQ(Title(7).GetText(), Repeat("\u6f22", 255) + "\u2026");
    for (const std::string& drawn : painter.drawn)
        EXPECT_LE(utf8::CountCodePoints(drawn), server_text::kShownCodePoints);

    // The exact names go back to OBS, or it would not find them.
    TapCell(2);
    ASSERT_TRUE(PumpUntil(
        [&] { return Obs([&](obssim::ObsState& s) { return s.muted[micName]; }); }, kSlowPolls));
    TapCell(7);
    ASSERT_TRUE(PumpUntil(
        [&] { return Obs([](obssim::ObsState& s) { return s.currentScene; }) == sceneName; },
        kSlowPolls));
    // And the scene it reports as current is recognised by its whole name.
    const ColorTheme& theme = *ColorThemeController::instance()->currentTheme();
    ASSERT_TRUE(PumpUntil([&] { return Title(7).GetColor() == theme.itemBackColor; }, kSlowPolls));

    // Once OBS renames the source, the button shows the new name: the long one is gone.
    sim->WithState([](obssim::ObsState& s) { s.specialSources[0].second = "Mic/Aux"; });
    ASSERT_TRUE(PumpUntil([&] { return Title(2).GetText() == "Mic/Aux"; }, kSlowPolls));
    EXPECT_EQ(session->Stats().mic1, "Mic/Aux");
}

TEST_F(ServerTextsOnScreenTest, AnOverrideInANameCannotReverseItOrItsNeighbours) {
    ConnectTo([](obssim::ObsState& s) {
        s.specialSources = {{"mic-1", "\u202Eevil"}, {"desktop-1", "x\u2067y\u202Bz"}};
        s.scenes = {"\u202EScene 1", "Scene\u2066 2"};
        s.currentScene = "\u202EScene 1";
    });
    ASSERT_TRUE(PumpUntil([&] { return Title(2).GetText() == "evil"; }));
    ASSERT_TRUE(PumpUntil([&] { return Title(6).GetText() == "Scene 1"; }));
    EXPECT_EQ(Title(3).GetText(), "xyz");
    EXPECT_EQ(Title(7).GetText(), "Scene 2");
    const ColorTheme& theme = *ColorThemeController::instance()->currentTheme();
    EXPECT_EQ(Title(6).GetColor(), theme.itemBackColor) << "the current scene, by its exact name";
    painter.drawn.clear();
    ui->RequestPaint();
    Frame();
    ASSERT_FALSE(painter.drawn.empty());
    for (const std::string& drawn : painter.drawn)
        EXPECT_FALSE(HasDirectionControl(drawn)) << drawn;

    TapCell(2);
    ASSERT_TRUE(
        PumpUntil([&] { return Obs([](obssim::ObsState& s) { return s.muted["\u202Eevil"]; }); }));
}

// The status strip's timecodes: only ever shown, so the record keeps them cut as well.
TEST_F(ServerTextsOnScreenTest, TheStatusStripShowsTimecodesCutAndWithoutOverrides) {
    Load();
    UseFakeClients();
    tp.preferences.SetString("server.ip", "127.0.0.1");
    Frame();
    Frame();
    Tap("/Main/Connect/Dialog/ConnectButton");
    FakeWsClient& fake = *fakes.back();
    fake.Open();
    Frame();
    fake.Receive(R"({"message-id":"sstats","streaming":true,"recording":true,)"
                 R"("stream-timecode":"\u202E00:00:12.345","rec-timecode":")" +
                 Repeat("9", 1 << 20) + R"("})");
    tp.clock.Advance(0.31);
    Frame();
    tp.clock.Advance(0.31);
    Frame();
    EXPECT_EQ(TextAt("/Main/Status/LiveText"), "LIVE: 00:00:12");
    EXPECT_EQ(TextAt("/Main/Status/RecText"), "REC: " + Repeat("9", 255) + "\u2026");
    EXPECT_EQ(session->Stats().rec_timecode, Repeat("9", 255) + "\u2026");
}

}  // namespace
}  // namespace tally::test
