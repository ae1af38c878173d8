// The health card beside the grid on the real main screen against obs-sim: docked where a
// landscape screen has room for it and the grid's cells, with the figures following OBS; a
// popup of the strip's health control everywhere else; one card at a time across turns.
#include <regex>
#include <set>
#include <sstream>

#include "MainScreenWithSim.h"
#include "screens/HealthDock.h"
#include "ui/GridLayout.h"

namespace tally::test {
namespace {

const std::string kDock = "/Main/Safe/DockedHealth";
const std::string kControl = "/Main/Safe/Status/HealthButton";
const std::string kGrid = "/Main/Safe/Grid/ButtonsPanel";
constexpr const char* kNotReported = "\xE2\x80\x93";

struct HealthDockTest : MainScreenWithSim {
    // The window (and the device) changes size, as a turned tablet or a resized desktop window.
    void Resize(int width, int height, int frames = 3) {
        tp.display.width = width;
        tp.display.height = height;
        tp.display.safeArea = {0, 0, static_cast<float>(width), static_cast<float>(height)};
        ui->SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
        for (int i = 0; i < frames; ++i) Frame();
        ui->LayoutNow();
    }
    float CellSize() { return At(kGrid).GetComponent<GridLayout>()->CellSize().x; }
    // The leftmost edge of any button of the grid.
    float GridLeft() {
        float left = 1e9f;
        for (const auto& child : At(kGrid).Children())
            if (child->ActiveInHierarchy()) left = std::min(left, child->WorldRect().x);
        return left;
    }
};

TEST_F(HealthDockTest, WideLandscapeDocksTheCardBesideTheGridAndItFollowsTheStream) {
    StartAndConnect(5);
    Resize(1180, 820);
    ASSERT_TRUE(Shown(kDock));
    EXPECT_FALSE(Shown("/Health"));
    // Beside the grid, not over it, and the grid's cells stay large.
    EXPECT_LE(At(kDock).WorldRect().xMax(), GridLeft());
    EXPECT_GE(CellSize(), 100);
    const std::string card = kDock + "/";
    // Connected but not streaming: the state says so, OBS's own figures are already there.
    EXPECT_EQ(TextAt(card + "State"), "Not streaming");
    EXPECT_EQ(TextAt(card + "Bitrate"), kNotReported);
    EXPECT_TRUE(PumpUntil([&] { return TextAt(card + "FreeDisk") == "78.1"; }));

    sim->WithState([](obssim::ObsState& s) {
        s.streaming = true;
        s.streamStart = obssim::Clock::now();
    });
    EXPECT_TRUE(PumpUntil([&] { return TextAt(card + "State") == "Streaming, all good"; }));
    EXPECT_TRUE(PumpUntil([&] { return TextAt(card + "Bitrate") != kNotReported; }, 5));
    sim->WithState([](obssim::ObsState& s) { s.dropRatio = 0.05; });
    EXPECT_TRUE(PumpUntil([&] { return TextAt(card + "State") == "Streaming with problems"; }, 5));
    EXPECT_NE(TextAt(card + "Dropped").find(" %)"), std::string::npos);
    EXPECT_EQ(TextAt(card + "Congestion"), "5.0 %");

    // The strip's control puts the docked card away (the grid takes the room back) and brings
    // it back; the popup never opens while the card fits beside the grid.
    const float dockedCell = CellSize();
    Tap(kControl);
    Frame();
    ui->LayoutNow();
    EXPECT_FALSE(Shown(kDock));
    EXPECT_FALSE(Shown("/Health"));
    EXPECT_GT(CellSize(), dockedCell);
    EXPECT_EQ(tp.preferences.GetInt(HealthDock::kShownKey, 1), 0);
    Tap(kControl);
    Frame();
    ui->LayoutNow();
    EXPECT_TRUE(Shown(kDock));
    EXPECT_FALSE(Shown("/Health"));
    EXPECT_EQ(CellSize(), dockedCell);
    EXPECT_EQ(TextAt(card + "State"), "Streaming with problems") << "shown again, up to date";
}

// The rule, measured on the real screen: the card docks where the grid beside it keeps cells of
// at least 100 on a side and the card is at least 468 tall.
TEST_F(HealthDockTest, TheCardDocksOnlyWhereTheGridKeepsItsCellSize) {
    StartAndConnect(4);
    struct Case {
        int width, height;
        bool docked;
    };
    const Case cases[] = {
        {844, 390, false},   // phone on its side: 48 px cells beside the card
        {932, 430, false},   // large phone on its side: 77 px cells, and the card too short
        {1180, 820, true},   // tablet on its side: 160 px cells (3 across beside the card)
        {1133, 744, true},   // small tablet on its side: 144 px cells
        {1000, 600, true},   // just wide enough: 100 px cells
        {960, 600, false},   // 86 px cells
        {1180, 480, false},  // wide but too low for the card (456 tall)
        {390, 844, false},   // upright phone
        {820, 1180, false},  // upright tablet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Resize(c.width, c.height);
        EXPECT_EQ(Shown(kDock), c.docked);
        if (c.docked) {
            EXPECT_GE(CellSize(), 100);
            EXPECT_LE(At(kDock).WorldRect().xMax(), GridLeft());
            EXPECT_GE(At(kDock).WorldRect().height, 468);
        }
        // Where it does not dock, the strip's control opens the popup, and its close button
        // closes it.
        if (!c.docked) {
            Tap(kControl);
            EXPECT_TRUE(Shown("/Health"));
            EXPECT_FALSE(Shown(kDock));
            Tap("/Health/Dialog/Close");
            EXPECT_FALSE(Shown("/Health"));
        }
    }
}

TEST_F(HealthDockTest, TurningTheTabletKeepsOneCardAndTheUsersChoice) {
    StartAndConnect(5);
    Resize(820, 1180);
    Tap(kControl);
    ASSERT_TRUE(Shown("/Health"));

    // On its side the card docks; the popup showing the same figures closes.
    Resize(1180, 820);
    EXPECT_TRUE(Shown(kDock));
    EXPECT_FALSE(Shown("/Health"));
    // Upright again: the dock leaves and nothing opens by itself; the control opens the popup.
    Resize(820, 1180);
    EXPECT_FALSE(Shown(kDock));
    EXPECT_FALSE(Shown("/Health"));
    Tap(kControl);
    EXPECT_TRUE(Shown("/Health"));
    EXPECT_EQ(TextAt("/Health/Dialog/State"), "Not streaming");

    // Put away on its side, it stays away across a turn and the next start of the app. (The
    // frame of the turn already shows the card, and the grid beside it, not under it.)
    Resize(1180, 820, 1);
    EXPECT_FALSE(Shown("/Health"));
    EXPECT_TRUE(Shown(kDock));
    EXPECT_LE(At(kDock).WorldRect().xMax(), GridLeft()) << "the grid moved over again";
    Tap(kControl);
    EXPECT_FALSE(Shown(kDock));
    Resize(820, 1180);
    Resize(1180, 820);
    EXPECT_FALSE(Shown(kDock));
    EXPECT_FALSE(Shown("/Health"));
    screen.reset();
    LoadMainScreen();
    Resize(1180, 820);
    EXPECT_FALSE(Shown(kDock));
    Tap("/Connect/Dialog/ConnectButton");
    ASSERT_TRUE(PumpUntil([&] { return !Shown("/Connect"); }));
    Tap(kControl);
    EXPECT_TRUE(Shown(kDock));
    EXPECT_FALSE(Shown("/Health"));
}

// The docked card reads what the status strip's polls already bring: with it on screen, the app
// asks OBS for nothing it does not ask for with the card hidden.
TEST_F(HealthDockTest, TheDockedCardAsksOBSForNothingMore) {
    auto requestsAt = [&](int width, int height) {
        std::ostringstream log;
        StartAndConnect(5, &log);
        Resize(width, height);
        EXPECT_EQ(Shown(kDock), width == 1180);
        sim->WithState([](obssim::ObsState& s) {
            s.streaming = true;
            s.streamStart = obssim::Clock::now();
        });
        for (int i = 0; i < 300; ++i) {
            tp.clock.Advance(0.01);
            Frame();
        }
        sim->Stop();
        std::set<std::string> types;
        const std::string text = log.str();
        const std::regex type(R"re("requestType":"([A-Za-z]+)")re");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), type);
             it != std::sregex_iterator(); ++it)
            types.insert((*it)[1]);
        screen.reset();
        sim.reset();
        return types;
    };
    const std::set<std::string> hidden = requestsAt(844, 390);
    EXPECT_TRUE(hidden.count("GetStreamStatus")) << "the strip's poll";
    EXPECT_EQ(requestsAt(1180, 820), hidden);
}

}  // namespace
}  // namespace tally::test
