#pragma once
// VolumeFader: drag or tap along a FaderTrack to set a volume, in the track's direction (from
// the right in a right-to-left interface). The knob follows the finger
// from the pointer's down until its up; each new position raises Moved with the position
// (0 to 1, OBS's fader curve). Code sets the shown position with Show, which a drag in
// progress ignores, so OBS's echoes of earlier values do not pull the knob back.
#include "engine/Event.h"
#include "ui/Selectable.h"

namespace tally {

class FaderTrack;

class VolumeFader : public Selectable {
    TALLY_COMPONENT(VolumeFader)
public:
    Event<float> Moved;
    void Show(float position);
    bool Dragging() const { return IsPointerDown(); }

    void OnPointerAt(Vec2 position) override;

protected:
    void Configure(Fields& fields) override;

private:
    FaderTrack* track_ = nullptr;
};

}  // namespace tally
