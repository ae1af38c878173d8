#pragma once
// FaderTrack: paints a horizontal volume fader: the track, the live level meter under it
// (magnitude as a bar, the peak as a tick, on a -60 to 0 dB scale) when shown, the part of
// the track up to the knob, and the knob. Its color is the knob's and the filled part's;
// "trackColor" and "meterColor" are authored. It takes taps for the fader on its element.
#include <vector>

#include "ui/Graphic.h"

namespace tally {

class FaderTrack : public Graphic {
    TALLY_COMPONENT(FaderTrack)
public:
    static constexpr float kMeterFloorDb = -60;

    struct Level {
        float magnitude = 0, peak = 0;  // multipliers
    };
    // 0 (minus infinity) to 1 (0 dB), OBS's fader curve.
    float Position() const { return position_; }
    void SetPosition(float position);
    void SetMeterShown(bool shown);
    bool MeterShown() const { return meterShown_; }
    void SetLevels(const std::vector<Level>& levels);
    // Where on the element the knob's travel starts and ends (layout units, x).
    float TravelStart(const Rect& rect) const { return rect.x + kKnob / 2; }
    float TravelEnd(const Rect& rect) const { return rect.xMax() - kKnob / 2; }

    void Paint(Painter& painter, const PaintRect& rect, float opacity) override;

protected:
    void Configure(Fields& fields) override;

private:
    static constexpr float kKnob = 22;
    float position_ = 1;
    bool meterShown_ = true;
    std::vector<Level> levels_;
    Color trackColor_{0.5f, 0.5f, 0.5f, 0.35f};
    Color meterColor_{0.2f, 0.8f, 0.4f, 1};
    Color peakColor_{0.95f, 0.3f, 0.25f, 1};
};

}  // namespace tally
