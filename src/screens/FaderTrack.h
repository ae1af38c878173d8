#pragma once
// FaderTrack: paints a horizontal volume fader: the track, the live level meter under it
// (magnitude as a bar, the peak as a tick, on a -60 to 0 dB scale) when shown, the part of
// the track up to the knob, and the knob. Its color is the knob's and the filled part's;
// "trackColor" and "meterColor" are authored. It takes taps for the fader on its element.
// Minus infinity is on the side a row starts from: the left, or the right while the interface
// reads right to left (LayoutDirection); 0 dB is at the other end.
// The meter changes about 20 times a second per input, so a new level repaints only the part
// of the meter that changed, and none at all when every bar end and peak tick stays where it
// was (ends are kept on a quarter of a layout unit).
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
    // Where on the element (layout units, x) the knob stands at position 0 (start) and at 1
    // (end): in a right-to-left interface the start is the right-hand end.
    float TravelStart(const Rect& rect) const;
    float TravelEnd(const Rect& rect) const;
    // The position a pointer at `x` (layout units) asks for, clamped to 0 to 1.
    float PositionAt(const Rect& rect, float x) const;

    void Paint(Painter& painter, const PaintRect& rect, float opacity) override;

protected:
    void Configure(Fields& fields) override;

private:
    static constexpr float kKnob = 22;
    static constexpr std::size_t kMaxChannels = 2;
    // Where a channel's bar ends and its peak tick stands, in layout units from the start of
    // the travel.
    struct Marks {
        float bar = 0, peak = 0;
        bool operator==(const Marks&) const = default;
    };
    static std::vector<Marks> MarksOf(const std::vector<Level>& levels, float travel);
    // The area of the meter between `from` and `to` (layout units from the start of the travel)
    // repaints at the end of the frame.
    void InvalidateMeter(float from, float to) const;

    float position_ = 1;
    bool meterShown_ = true;
    std::vector<Level> levels_;
    std::vector<Marks> marks_;  // of levels_ at the travel they were set for
    float marksTravel_ = -1;
    Color trackColor_{0.5f, 0.5f, 0.5f, 0.35f};
    Color meterColor_{0.2f, 0.8f, 0.4f, 1};
    Color peakColor_{0.95f, 0.3f, 0.25f, 1};
};

}  // namespace tally
