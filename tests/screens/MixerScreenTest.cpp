// The mixer on the real main screen against obs-sim on both lines: opened from the status
// strip, a row per audio input, a drag and a mute tap reach OBS, OBS's own changes show, and
// on 5.x the level meters are subscribed only while the mixer is shown.
#include <algorithm>
#include <sstream>

#include "MainScreenWithSim.h"
#include "link/FaderCurve.h"
#include "screens/FaderTrack.h"
#include "screens/MixerRow.h"
#include "screens/MixerScreen.h"

namespace tally::test {
namespace {

using MixerScreenTest = MainScreenWithSim;

// Both protocols run through the same steps in one body, and the fixture has to be empty again at
// the end of each pass. The Mixer opens, the Music fader is dragged, the first row is muted, a
// volume change comes back from OBS, and finally the log of requests tells when the meters were
// subscribed.
TEST_F(MixerScreenTest, RowsPerAudioInputDragAndMuteReachOBSAndMetersOnlyWhileShownOn5x) {
    for (int protocol : {5, 4}) {
        SCOPED_TRACE("protocol " + std::to_string(protocol));
        // The simulator writes through a pointer to this stream, so it has to be gone before the
        // pass ends and the stream with it.
        std::ostringstream requests;
        StartAndConnect(protocol, &requests);
        Tap("/Main/Safe/Status/MixerButton");
        ASSERT_TRUE(Shown("/Mixer"));
        auto& mixer = *At("/Mixer").GetComponent<MixerScreen>();
        // The rows are built from answers that come over the socket, so they have to be waited for
        // before any index into them is used.
        ASSERT_TRUE(PumpUntil([&] { return mixer.Rows().size() == 5; }));
        std::vector<std::string> names;
        for (auto* row : mixer.Rows()) names.push_back(row->InputName());
        EXPECT_EQ(names, (std::vector<std::string>{"Desktop Audio", "Desktop Audio 2", "Mic/Aux",
                                                   "Headset", "Music"}))
            << "OBS's order; the camera has no audio";
        Element& music = mixer.Rows()[4]->GetElement();
        auto& track = *music.Find("Fader")->GetComponent<FaderTrack>();
        if (protocol == 5) {
            EXPECT_TRUE(PumpUntil([&] { return !mixer.Model().Find("Music")->levels.empty(); }));
            EXPECT_TRUE(track.MeterShown());
        } else {
            EXPECT_FALSE(track.MeterShown()) << "4.x has no meters";
        }

        // A drag from the right end to the middle of the Music fader.
        ui->LayoutNow();
        // WorldRect counts y upwards from the bottom of the screen, while pointer events count it
        // downwards from the top, hence the subtraction from the screen height of 844. A fader at
        // y 100 and 40 high has its centre at 120, which is 724 for the pointer.
        const Rect r = music.Find("Fader")->WorldRect();
        const float y = 844 - (r.y + r.height / 2);
        const float start = track.TravelStart(r), end = track.TravelEnd(r);
        ui->QueuePointer({PointerEvent::Type::Down, {end, y}});
        // Ten equal moves cover half of the travel. With start 100 and end 300 the pointer goes
        // down at 300, moves to 290, 280 and so on to 200, and goes up at 200, the middle.
        for (int i = 1; i <= 10; ++i)
            ui->QueuePointer({PointerEvent::Type::Move, {end - (end - start) / 2 * i / 10, y}});
        ui->QueuePointer({PointerEvent::Type::Up, {(start + end) / 2, y}});
        Frame();
        // The expected multiplier is taken from the fader curve at half travel, the same point
        // that the label check below pins at -18.7 dB.
        const double wanted = fader_curve::DbToMul(fader_curve::PositionToDb(0.5f));
        // Reads the volume out of the simulator's own state, so a match proves that the request
        // arrived and not merely that the row moved. An input without an entry counts as 1.0, full
        // volume.
        auto obsVolume = [&] {
            double v = -1;
            sim->WithState([&](obssim::ObsState& s) {
                v = s.volume.count("Music") ? s.volume["Music"] : 1.0;
            });
            return v;
        };
        EXPECT_TRUE(PumpUntil([&] { return std::abs(obsVolume() - wanted) < 1e-4; }))
            << obsVolume() << " wanted " << wanted;
        EXPECT_EQ(music.Find("Db")->GetComponent<Text>()->GetText(), "-18.7 dB");

        // Mute from the row, then a change made at OBS itself shows on the row.
        Tap("/Mixer/Safe/Rows/Row/Mute");  // the first row: Desktop Audio
        // Asks the simulator and not the row; the colours checked afterwards cover the row's side
        // of the same tap.
        auto obsMuted = [&](const std::string& name) {
            bool m = false;
            sim->WithState([&](obssim::ObsState& s) { m = s.muted[name]; });
            return m;
        };
        EXPECT_TRUE(PumpUntil([&] { return obsMuted("Desktop Audio"); }));
        const ColorTheme& theme = *ColorThemeController::instance()->currentTheme();
        EXPECT_TRUE(
            PumpUntil([&] { return ColorAt("/Mixer/Safe/Rows/Row/Mute") == theme.warningColor; }));
        EXPECT_EQ(At("/Mixer/Safe/Rows/Row/Fader").GetComponent<FaderTrack>()->GetColor(),
                  theme.disabledColor)
            << "a muted fader greys";
        // Nothing in this test moves the Mic/Aux fader, so its model can reach the new value only
        // through what OBS reports. 0.125 is exact in binary, which leaves no rounding for the
        // tight tolerance to trip over.
        session->SendRequest(
            R"({"source":"Mic/Aux","volume":0.125,"request-type":"SetVolume","message-id":"x"})");
        // The 5.x request has its own name and field names. Both requests ask for the same volume,
        // so the expected value is the same whichever of them is acted on.
        if (protocol == 5)
            session->SendRequest(
                R"({"inputName":"Mic/Aux","inputVolumeMul":0.125,"request-type":"SetInputVolume","message-id":"x"})");
        EXPECT_TRUE(PumpUntil(
            [&] { return std::abs(mixer.Model().Find("Mic/Aux")->volumeMul - 0.125f) < 1e-6; }));

        int meters = 0;
        Subscription count(session->MessageReceived, [&](const std::string& message) {
            if (message.find("InputVolumeMeters") != std::string::npos) ++meters;
        });
        Tap("/Mixer/Safe/Close");
        EXPECT_FALSE(Shown("/Mixer"));
        // Until no meter has come for a fifth of a second (OBS sends them every 50 ms).
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Starting from -1 forces a first pass. Each pass notes the count, runs frames for 200 ms
        // and ends the loop if the count has not moved: 3 growing to 5 means another pass, 5
        // staying 5 means silence. It uses real time because the simulator does not follow the
        // test's fake clock, and the deadline keeps a steady stream of meters from looping
        // forever.
        for (int seen = -1; seen != meters && std::chrono::steady_clock::now() < give_up;) {
            seen = meters;
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
            while (std::chrono::steady_clock::now() < until) {
                Frame();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        sim->Stop();
        const std::string log = requests.str();
        if (protocol == 5) {
            // Finds the first eventSubscriptions field at or after the given position and parses
            // the number behind its colon. From "eventSubscriptions":65536 it returns 65536, which
            // is bit 16, the one tested below.
            auto subscriptions = [&](std::size_t at) {
                const auto value = log.find("eventSubscriptions", at);
                return std::stol(log.substr(log.find(':', value) + 1));
            };
            // In the 5.x protocol op 3 is Reidentify, the message that changes the subscriptions
            // of an open session. The first is expected from opening the mixer and the second from
            // closing it, so the order in the log matters.
            const auto on = log.find(R"("op":3)");
            ASSERT_NE(on, std::string::npos);
            EXPECT_NE(subscriptions(on) & (1 << 16), 0) << "subscribed to the meters";
            const auto off = log.find(R"("op":3)", on + 1);
            ASSERT_NE(off, std::string::npos) << "unsubscribed when the mixer left";
            EXPECT_EQ(subscriptions(off) & (1 << 16), 0);
        } else {
            // The op field belongs to the 5.x message envelope, so a 4.x session must not have
            // sent one at all.
            EXPECT_EQ(log.find(R"("op")"), std::string::npos);
        }
        // The screen holds the connection, so it goes before the server, and both are empty when
        // the next protocol starts.
        screen.reset();
        sim.reset();
    }
}

// Draws nothing; remembers what each paint drew where.
class DrawnPlaces : public Painter {
public:
    // Clearing at the start of a paint means that the list describes the latest paint alone.
    void Begin(Color) override { drawn.clear(); }
    void FillRect(const PaintRect&, Color) override {}
    void FillRoundedRect(const PaintRect&, float, Color) override {}
    void DrawText(const PaintRect& r, std::string_view, const TextStyle&, Color) override {
        drawn.push_back(r);
    }
    void DrawIcon(const PaintRect& r, uint32_t, float, Color) override { drawn.push_back(r); }
    void PushClip(const PaintRect&) override {}
    void PopClip() override {}
    // A fixed 8 units per byte and one line of font height make the layout independent of any real
    // font: "Music" measures 40 wide. The width limit is ignored, so text never wraps here.
    Vec2 MeasureText(std::string_view t, const TextStyle& s, float) override {
        return {8.f * static_cast<float>(t.size()), s.fontSize};
    }
    std::vector<PaintRect> drawn;  // texts and icons
};

// Rectangles that merely touch do not overlap: one from x 0 to 10 and one starting at x 10 give
// false.
bool Overlap(const PaintRect& a, const PaintRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// Checks every partial repaint until ten of them have touched the rows. The list of repainted
// areas shows where the toolkit painted, and the painter's record shows which texts and icons it
// drew again there.
TEST_F(MixerScreenTest, LevelsRepaintOnlyTheMetersNeverTheRowsTextsOrTheScreenUnderTheMixer) {
    StartAndConnect(5);
    DrawnPlaces painter;
    ui->SetPainter(&painter);
    Tap("/Main/Safe/Status/MixerButton");
    auto& mixer = *At("/Mixer").GetComponent<MixerScreen>();
    ASSERT_TRUE(PumpUntil([&] { return mixer.Rows().size() == 5; }));
    ASSERT_TRUE(PumpUntil([&] { return !mixer.Model().Find("Music")->levels.empty(); }));
    Frame();
    // Converts to the painter's coordinates, whose y grows downwards. A rectangle at y 100 and 40
    // high has its top edge at 140, so it starts at 844 - 140 = 704.
    auto inWindow = [](const Rect& r) { return PaintRect{r.x, 844 - r.yMax(), r.width, r.height}; };
    const PaintRect rows = inWindow(At("/Mixer/Safe/Rows").WorldRect());
    // The strip's statistics under the mixer change with every poll; their area repaints.
    PaintRect stats = inWindow(At("/Main/Safe/Status/Stats").WorldRect());
    // Widens the area by 8 on each side, so x 20 to 120 becomes 12 to 128, to cover a repaint that
    // reaches a little past the element.
    stats = {stats.x - 8, stats.y - 8, stats.width + 16, stats.height + 16};
    std::vector<PaintRect> faders;
    for (MixerRow* row : mixer.Rows())
        faders.push_back(inWindow(row->GetElement().Find("Fader")->WorldRect()));

    // Counts paints, not areas: several meters repainted in one frame add one.
    int meterPaints = 0;
    ui->onPainted = [&] {
        const auto& areas = ui->LastPaintedAreas();
        // The grid under the mixer settles with the first polls (a whole-screen paint); the
        // count below would never be reached if levels repainted everything.
        if (areas.empty()) return;
        bool meters = false;
        for (const PaintRect& area : areas) {
            // Areas away from the rows, or touching the statistics, say nothing about the meters
            // and are left out.
            if (!Overlap(area, rows) || Overlap(area, stats)) continue;
            meters = true;
            // The area must fit one fader's width, with 2 units to spare, and lie in its lower
            // half. For a fader at y 200 and 40 high that allows 219 to 241, so repainting the
            // whole fader would fail.
            const bool inAFader = std::any_of(faders.begin(), faders.end(), [&](const auto& f) {
                return area.x >= f.x - 2 && area.x + area.width <= f.x + f.width + 2 &&
                       area.y >= f.y + f.height / 2 - 1 &&
                       area.y + area.height <= f.y + f.height + 1;
            });
            EXPECT_TRUE(inAFader) << "area " << area.x << "," << area.y << " " << area.width << "x"
                                  << area.height << " is not a meter";
        }
        meterPaints += meters;
        for (const PaintRect& r : painter.drawn)
            EXPECT_FALSE(Overlap(r, rows) && !Overlap(r, stats))
                << "a text or icon at " << r.x << "," << r.y;
    };
    ASSERT_TRUE(PumpUntil([&] { return meterPaints >= 10; }));
    // The callback refers to locals of this test, so it must be removed before they go out of
    // scope.
    ui->onPainted = nullptr;
}

TEST_F(MixerScreenTest, InArabicTheFadersRunFromTheRightAndTapsAndDragsFollow) {
    // The locale has to be in the store before StartAndConnect loads the main screen.
    tp.preferences.SetString("locale", "ar");
    StartAndConnect(5);
    Tap("/Main/Safe/Status/MixerButton");
    auto& mixer = *At("/Mixer").GetComponent<MixerScreen>();
    ASSERT_TRUE(PumpUntil([&] { return mixer.Rows().size() == 5; }));
    Element& music = mixer.Rows()[4]->GetElement();
    ui->LayoutNow();
    const Rect row = music.WorldRect();
    const Rect fader = music.Find("Fader")->WorldRect();
    EXPECT_LT(music.Find("Mute")->WorldRect().x, row.x + row.width / 2) << "mute on the left";
    auto& track = *music.Find("Fader")->GetComponent<FaderTrack>();
    const float y = 844 - (fader.y + fader.height / 2);
    // The start of the travel is the quiet end in either direction of writing; in Arabic it has
    // the larger x.
    const float quiet = track.TravelStart(fader), loud = track.TravelEnd(fader);
    EXPECT_GT(quiet, loud) << "minus infinity on the right";
    auto obsVolume = [&] {
        double v = -1;
        sim->WithState(
            [&](obssim::ObsState& s) { v = s.volume.count("Music") ? s.volume["Music"] : 1.0; });
        return v;
    };
    struct Step {
        const char* what;
        std::vector<float> xs;  // down, moves, up (window x)
        double wanted;
    };
    const float middle = (quiet + loud) / 2;
    // With quiet at 300 and loud at 100 the taps land at 304 and 96, just past the ends of the
    // travel, and must clamp to exactly 0 and 1. The drag visits 300, 260, 220 and 200.
    const Step steps[] = {
        {"a tap at the right-hand end", {quiet + 4}, 0.0},
        {"a tap at the left-hand end", {loud - 4}, 1.0},
        {"a drag from the right to the middle",
         {quiet, quiet - 40, middle + 20, middle},
         fader_curve::DbToMul(fader_curve::PositionToDb(0.5f))},
    };
    // The order of the steps matters. An input without a stored volume already reads as 1.0, so
    // the tap at the loud end proves something only after the first tap has brought the volume to
    // 0.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The first position presses and the others move. A step with one position has no move and
        // is released where it was pressed, which makes it a tap.
        for (std::size_t i = 0; i < step.xs.size(); ++i)
            ui->QueuePointer(
                {i == 0 ? PointerEvent::Type::Down : PointerEvent::Type::Move, {step.xs[i], y}});
        ui->QueuePointer({PointerEvent::Type::Up, {step.xs.back(), y}});
        Frame();
        EXPECT_TRUE(PumpUntil([&] { return std::abs(obsVolume() - step.wanted) < 1e-4; }))
            << obsVolume() << " wanted " << step.wanted;
    }
    EXPECT_EQ(music.Find("Db")->GetComponent<Text>()->GetText(), "-18.7 dB");
}

}  // namespace
}  // namespace tally::test
