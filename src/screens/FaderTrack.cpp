/*
 * Turns a fader position and channel levels into painted rectangles, and works out how little of
 * them needs repainting. Everything is measured along the travel, the element's width less one
 * knob, so the knob's center stays half a knob inside either end. SetLevels converts levels to
 * grid-aligned marks, compares them with the stored ones and invalidates the difference; Paint
 * reuses those marks while its travel is the same. Right-to-left mirroring happens only where
 * distances along the travel become x coordinates.
 */
#include "screens/FaderTrack.h"

#include <algorithm>
#include <cmath>

#include "engine/Fields.h"
#include "engine/Screen.h"
#include "link/FaderCurve.h"
#include "ui/LayoutDirection.h"

namespace tally {

namespace {
// Bar ends and peak ticks stand on this grid (layout units): a level that moves less than
// that paints nothing new.
constexpr float kMeterStep = 0.25f;

// A meter level as a share of the meter's width.
float MeterShare(float mul) {
    const float db = fader_curve::MulToDb(mul);
    // Written as a negation so that NaN gives 0 too, like any level at or below the floor. At -30
    // dB the share is 30 / 60 = 0.5, and levels above 0 dB stop at 1.
    if (!(db > FaderTrack::kMeterFloorDb)) return 0;
    return std::min(1.f, (db - FaderTrack::kMeterFloorDb) / -FaderTrack::kMeterFloorDb);
}

float OnGrid(float x) {
    // For example 10.1 becomes 40.4 steps, rounds to 40 and gives 10.0.
    return std::round(x / kMeterStep) * kMeterStep;
}

float Travel(float width, float knob) {
    return std::max(0.f, width - knob);
}
}  // namespace

void FaderTrack::Configure(Fields& f) {
    Graphic::Configure(f);
    trackColor_ = f.ColorValue("trackColor", trackColor_);
    meterColor_ = f.ColorValue("meterColor", meterColor_);
    peakColor_ = f.ColorValue("peakColor", peakColor_);
}

float FaderTrack::TravelStart(const Rect& rect) const {
    return LayoutDirection::RightToLeft() ? rect.xMax() - kKnob / 2 : rect.x + kKnob / 2;
}

float FaderTrack::TravelEnd(const Rect& rect) const {
    return LayoutDirection::RightToLeft() ? rect.x + kKnob / 2 : rect.xMax() - kKnob / 2;
}

float FaderTrack::PositionAt(const Rect& rect, float x) const {
    const float start = TravelStart(rect), end = TravelEnd(rect);
    // With no travel, as in a rectangle exactly one knob wide, the division below would be by
    // zero.
    if (!(std::fabs(end - start) > 0)) return 0;
    // The signed difference serves both directions. In a rectangle from 0 to 222 read right to
    // left, start is 211 and end 11, so x = 161 gives -50 / -200 = 0.25.
    const float share = (x - start) / (end - start);
    return std::isnan(share) ? 0 : std::clamp(share, 0.f, 1.f);
}

void FaderTrack::SetPosition(float position) {
    // NaN has to go before the comparison: it equals nothing, itself included, so every later call
    // would repaint.
    position = std::isnan(position) ? 0 : std::clamp(position, 0.f, 1.f);
    if (position == position_) return;
    position_ = position;
    Invalidate();
}

void FaderTrack::SetMeterShown(bool shown) {
    if (shown == meterShown_) return;
    meterShown_ = shown;
    Invalidate();
}

std::vector<FaderTrack::Marks> FaderTrack::MarksOf(const std::vector<Level>& levels, float travel) {
    // Channels past kMaxChannels get no marks; fewer levels give fewer marks.
    std::vector<Marks> marks(std::min(levels.size(), kMaxChannels));
    for (std::size_t c = 0; c < marks.size(); ++c)
        marks[c] = {OnGrid(travel * MeterShare(levels[c].magnitude)),
                    OnGrid(travel * MeterShare(levels[c].peak))};
    return marks;
}

void FaderTrack::SetLevels(const std::vector<Level>& levels) {
    const float travel = Travel(GetElement().WorldRect().width, kKnob);
    std::vector<Marks> marks = MarksOf(levels, travel);
    // The raw levels are kept even when no mark moves or the meter is hidden, because Paint
    // recomputes from them if its travel differs.
    levels_.assign(levels.begin(), levels.end());
    // Marks are lengths, so those of another width can't be compared. marksTravel_ starts at -1,
    // which Travel never returns, so the first call lands here.
    if (travel != marksTravel_) {  // first levels, or laid out anew since
        marks_ = std::move(marks);
        marksTravel_ = travel;
        if (meterShown_) Invalidate();
        return;
    }
    if (marks == marks_) return;
    if (meterShown_) {
        // A channel came or went, so its whole band, background included, has to be painted or
        // cleared.
        if (marks.size() != marks_.size()) {
            InvalidateMeter(-kKnob / 2, travel + kKnob / 2);
        } else {
            // Starts as an inverted, empty range that the first changed mark replaces. A bar going
            // from 50 to 60 with its peak still repaints just 50 to 60.
            float from = travel, to = 0;
            for (std::size_t c = 0; c < marks.size(); ++c) {
                const Marks& was = marks_[c];
                const Marks& now = marks[c];
                if (was.bar != now.bar) {
                    from = std::min({from, was.bar, now.bar});
                    to = std::max({to, was.bar, now.bar});
                }
                if (was.peak != now.peak) {
                    // The tick is painted over the 2 units before its mark, so the range reaches
                    // back that far.
                    from = std::min({from, was.peak - 2, now.peak - 2});
                    to = std::max({to, was.peak, now.peak});
                }
            }
            InvalidateMeter(from, to);
        }
    }
    marks_ = std::move(marks);
}

void FaderTrack::InvalidateMeter(float from, float to) const {
    const Rect& r = GetElement().WorldRect();
    if (!(r.width > 0 && r.height > 0)) return Invalidate();
    // A unit more on each side for antialiased edges; the bands lie 6 to 14 units below the
    // middle of the track.
    constexpr float kEdge = 1;
    // Read right to left, the far end `to` becomes the left edge.
    const float left = LayoutDirection::RightToLeft() ? r.xMax() - kKnob / 2 - to - kEdge
                                                      : r.x + kKnob / 2 + from - kEdge;
    const float middle = r.y + r.height / 2;
    // World y grows upward here while Paint's y grows downward, so Paint's middle + 6 to middle +
    // 14 becomes middle - 14 to middle - 6.
    GetScreen().InvalidateRect({left, middle - 14 - kEdge, to - from + 2 * kEdge, 8 + 2 * kEdge});
}

void FaderTrack::Paint(Painter& painter, const PaintRect& rect, float opacity) {
    auto faded = [opacity](Color c) {
        c.a *= opacity;
        return c;
    };
    const bool rtl = LayoutDirection::RightToLeft();
    const float travel = Travel(rect.width, kKnob);
    // A part of the travel, `from` units from its start, `length` long, on the painter.
    auto span = [&](float from, float length, float y, float height) {
        const float x =
            rtl ? rect.x + rect.width - kKnob / 2 - from - length : rect.x + kKnob / 2 + from;
        return PaintRect{x, y, length, height};
    };
    const float middle = rect.y + rect.height / 2;
    if (meterShown_ && !levels_.empty()) {
        // Marks made for another travel are recomputed for this paint alone; the stored ones stay
        // untouched for SetLevels to compare with.
        const std::vector<Marks> computed =
            travel == marksTravel_ ? std::vector<Marks>() : MarksOf(levels_, travel);
        const std::vector<Marks>& marks = travel == marksTravel_ ? marks_ : computed;
        // Under the track, one thin bar per channel (two at most).
        for (std::size_t c = 0; c < marks.size(); ++c) {
            const float y = middle + 6 + static_cast<float>(c) * 5;
            painter.FillRect(span(0, travel, y, 3), faded(trackColor_));
            if (marks[c].bar > 0) painter.FillRect(span(0, marks[c].bar, y, 3), faded(meterColor_));
            if (marks[c].peak > 0)
                painter.FillRect(span(marks[c].peak - 2, 2, y, 3), faded(peakColor_));
        }
    }
    painter.FillRect(span(0, travel, middle - 2, 4), faded(trackColor_));
    const Color knob = DrawColor(opacity);
    const float filled = travel * position_;
    painter.FillRect(span(0, filled, middle - 2, 4), knob);
    // Centered on the end of the filled part: at position 0 it starts at -11, the very edge of the
    // rectangle. Painted last, it covers the track and the fill.
    const PaintRect at = span(filled - kKnob / 2, kKnob, middle - kKnob / 2, kKnob);
    painter.FillRoundedRect(at, kKnob / 2, knob);
}

}  // namespace tally
