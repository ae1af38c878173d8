// The mixer's fader and meter: where the bars, the knob and a tap fall, left to right and
// right to left, and what a new level repaints (only the meter's changed part, nothing when no
// bar end or peak moved visibly).
#include <gtest/gtest.h>

#include <cmath>

#include "ScreenFixture.h"
#include "link/FaderCurve.h"
#include "screens/FaderTrack.h"
#include "ui/LayoutDirection.h"

namespace tally::test {
namespace {

// The fader is 222 x 30 units at x 10 (its knob travels 200 units, from x 21 to 221), its
// middle 100 units above the bottom of the window; a label sits just above it.
constexpr const char* kFaderScreen = R"({"roots": [{"name": "Root", "children": [
  {"name": "Label", "rect": {"anchors": [0, 0, 0, 0], "size": [222, 20], "pos": [121, 130]},
   "components": [{"type": "Text", "text": "Music"}]},
  {"name": "Fader", "rect": {"anchors": [0, 0, 0, 0], "size": [222, 30], "pos": [121, 100]},
   "components": [{"type": "FaderTrack", "color": [0, 0, 1, 1], "trackColor": [0.5, 0.5, 0.5, 0.5],
                   "meterColor": [0, 1, 0, 1], "peakColor": [1, 0, 0, 1]},
                  {"type": "VolumeFader", "track": "."}]}]}]})";

class Recorder : public Painter {
public:
    struct Call {
        std::string what;
        PaintRect rect;
        Color color;
    };
    void Begin(Color) override { calls.clear(); }
    void FillRect(const PaintRect& r, Color c) override { calls.push_back({"rect", r, c}); }
    void FillRoundedRect(const PaintRect& r, float, Color c) override {
        calls.push_back({"rounded", r, c});
    }
    void DrawText(const PaintRect& r, std::string_view, const TextStyle&, Color c) override {
        calls.push_back({"text", r, c});
    }
    void DrawIcon(const PaintRect& r, uint32_t, float, Color c) override {
        calls.push_back({"icon", r, c});
    }
    void PushClip(const PaintRect&) override {}
    void PopClip() override {}
    Vec2 MeasureText(std::string_view t, const TextStyle& s, float) override {
        return {8.f * static_cast<float>(t.size()), s.fontSize};
    }
    std::vector<Call> Filled(Color color) const {
        std::vector<Call> found;
        for (const auto& c : calls)
            if (c.what == "rect" && c.color == color) found.push_back(c);
        return found;
    }
    bool Drew(const std::string& what) const {
        for (const auto& c : calls)
            if (c.what == what) return true;
        return false;
    }
    std::vector<Call> calls;
};

struct FaderTrackTest : ScreensFixture {
    ~FaderTrackTest() override { LayoutDirection::Reset(); }
    void LoadFader(bool rightToLeft) {
        LayoutDirection::SetRightToLeft(rightToLeft);
        Load(kFaderScreen);
        ui->SetPainter(&painter);
        Frame();
        track = At("/Root/Fader").GetComponent<FaderTrack>();
    }
    // A level `db` below 0 dB on both channels (the meter shows -60 to 0 dB).
    void Levels(float db, float peakDb) {
        const float mul = fader_curve::DbToMul(db), peak = fader_curve::DbToMul(peakDb);
        track->SetLevels({{mul, peak}, {mul, peak}});
        Frame();
    }
    static constexpr float kWindow = 844;
    static constexpr float kMiddle = kWindow - 100;  // the fader's middle, window y
    Recorder painter;
    FaderTrack* track = nullptr;
};

TEST_F(FaderTrackTest, MinusInfinityIsWhereTheRowStartsAndTapsFollowTheDirection) {
    struct Case {
        bool rightToLeft;
        float quietEnd, loudEnd;  // window x of the knob at -inf and at 0 dB
    };
    for (Case c : {Case{false, 21, 221}, Case{true, 221, 21}}) {
        SCOPED_TRACE(c.rightToLeft ? "right to left" : "left to right");
        LoadFader(c.rightToLeft);
        Levels(-30, -15);  // half of the meter, the peak at three quarters
        const auto bars = painter.Filled({0, 1, 0, 1});
        ASSERT_EQ(bars.size(), 2u);
        for (const auto& bar : bars) {
            EXPECT_FLOAT_EQ(bar.rect.width, 100);
            EXPECT_FLOAT_EQ(c.rightToLeft ? bar.rect.x + bar.rect.width : bar.rect.x, c.quietEnd);
            EXPECT_GT(bar.rect.y, kMiddle) << "under the track";
        }
        const auto peaks = painter.Filled({1, 0, 0, 1});
        ASSERT_EQ(peaks.size(), 2u);
        EXPECT_NEAR(peaks[0].rect.x + 1, c.quietEnd + (c.loudEnd - c.quietEnd) * 0.75f, 1.01f);

        // A tap a quarter of the way from the quiet end, then one past the loud end.
        ui->QueueTap({c.quietEnd + (c.loudEnd - c.quietEnd) / 4, kMiddle});
        Frame();
        EXPECT_FLOAT_EQ(track->Position(), 0.25f);
        ASSERT_TRUE(painter.Drew("rounded"));
        const auto knob = std::find_if(painter.calls.begin(), painter.calls.end(),
                                       [](const auto& call) { return call.what == "rounded"; });
        EXPECT_FLOAT_EQ(knob->rect.x + knob->rect.width / 2,
                        c.quietEnd + (c.loudEnd - c.quietEnd) / 4);
        ui->QueueTap({c.loudEnd + (c.loudEnd - c.quietEnd) / 20, kMiddle});
        Frame();
        EXPECT_FLOAT_EQ(track->Position(), 1);
        screen.reset();
    }
}

TEST_F(FaderTrackTest, ANewLevelRepaintsOnlyTheMeterPartThatMovedAndNothingWhenNoneMoved) {
    for (bool rightToLeft : {false, true}) {
        SCOPED_TRACE(rightToLeft ? "right to left" : "left to right");
        LoadFader(rightToLeft);
        Levels(-30, -15);
        const long paints = ui->PaintCount();

        // The bars grow from 100 to 120 units: only that stretch of the two bands repaints.
        Levels(-24, -15);
        ASSERT_EQ(ui->PaintCount(), paints + 1);
        const auto& areas = ui->LastPaintedAreas();
        ASSERT_EQ(areas.size(), 1u);
        const float left = rightToLeft ? 221 - 120 : 21 + 100;
        EXPECT_LE(areas[0].x, left);
        EXPECT_GE(areas[0].x + areas[0].width, left + 20);
        EXPECT_LE(areas[0].width, 20 + 4) << "not the whole track";
        EXPECT_GT(areas[0].y, kMiddle) << "under the track's line";
        EXPECT_LE(areas[0].y + areas[0].height, kMiddle + 16);
        EXPECT_FALSE(painter.Drew("text")) << "the label above is left alone";

        // Levels that move no bar end or peak by a visible step paint nothing.
        Levels(-24.001f, -15.001f);
        EXPECT_EQ(ui->PaintCount(), paints + 1);
        track->SetLevels({{fader_curve::DbToMul(-24), fader_curve::DbToMul(-15)},
                          {fader_curve::DbToMul(-24), fader_curve::DbToMul(-15)}});
        Frame();
        EXPECT_EQ(ui->PaintCount(), paints + 1);

        // Silence empties the bars; no levels at all repaint the whole meter once.
        Levels(-100, -100);
        EXPECT_EQ(painter.Filled({0, 1, 0, 1}).size(), 0u);
        EXPECT_EQ(ui->PaintCount(), paints + 2);
        track->SetLevels({});
        Frame();
        EXPECT_EQ(ui->PaintCount(), paints + 3);
        screen.reset();
    }
}

}  // namespace
}  // namespace tally::test
