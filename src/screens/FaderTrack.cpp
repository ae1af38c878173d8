#include "screens/FaderTrack.h"

#include <algorithm>
#include <cmath>

#include "engine/Fields.h"
#include "link/FaderCurve.h"

namespace tally {

namespace {
// A meter level as a share of the meter's width.
float MeterShare(float mul) {
    const float db = fader_curve::MulToDb(mul);
    if (!(db > FaderTrack::kMeterFloorDb)) return 0;
    return std::min(1.f, (db - FaderTrack::kMeterFloorDb) / -FaderTrack::kMeterFloorDb);
}
}  // namespace

void FaderTrack::Configure(Fields& f) {
    Graphic::Configure(f);
    trackColor_ = f.ColorValue("trackColor", trackColor_);
    meterColor_ = f.ColorValue("meterColor", meterColor_);
    peakColor_ = f.ColorValue("peakColor", peakColor_);
}

void FaderTrack::SetPosition(float position) {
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

void FaderTrack::SetLevels(const std::vector<Level>& levels) {
    auto same = [](const Level& a, const Level& b) {
        return a.magnitude == b.magnitude && a.peak == b.peak;
    };
    if (levels.size() == levels_.size() &&
        std::equal(levels.begin(), levels.end(), levels_.begin(), same))
        return;
    levels_ = levels;
    if (meterShown_) Invalidate();
}

void FaderTrack::Paint(Painter& painter, const PaintRect& rect, float opacity) {
    auto faded = [opacity](Color c) {
        c.a *= opacity;
        return c;
    };
    const float x0 = rect.x + kKnob / 2;
    const float width = std::max(0.f, rect.width - kKnob);
    const float middle = rect.y + rect.height / 2;
    if (meterShown_ && !levels_.empty()) {
        // Under the track, one thin bar per channel (two at most).
        const std::size_t channels = std::min<std::size_t>(levels_.size(), 2);
        for (std::size_t c = 0; c < channels; ++c) {
            const float y = middle + 6 + static_cast<float>(c) * 5;
            painter.FillRect({x0, y, width, 3}, faded(trackColor_));
            const float share = MeterShare(levels_[c].magnitude);
            if (share > 0) painter.FillRect({x0, y, width * share, 3}, faded(meterColor_));
            const float peak = MeterShare(levels_[c].peak);
            if (peak > 0) painter.FillRect({x0 + width * peak - 2, y, 2, 3}, faded(peakColor_));
        }
    }
    painter.FillRect({x0, middle - 2, width, 4}, faded(trackColor_));
    const Color knob = DrawColor(opacity);
    const float knobX = x0 + width * position_;
    painter.FillRect({x0, middle - 2, knobX - x0, 4}, knob);
    painter.FillRoundedRect({knobX - kKnob / 2, middle - kKnob / 2, kKnob, kKnob}, kKnob / 2, knob);
}

}  // namespace tally
