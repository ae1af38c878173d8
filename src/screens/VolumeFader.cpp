/*
 * Converts pointer positions into track positions and reports the ones that change the track.
 */
#include "screens/VolumeFader.h"

#include <cmath>

#include "engine/Element.h"
#include "engine/Fields.h"
#include "screens/FaderTrack.h"

namespace tally {

void VolumeFader::Configure(Fields& f) {
    Selectable::Configure(f);
    track_ = f.Ref<FaderTrack>("track");
    // Without a bound track, one on the fader's own element is used.
    if (!track_) track_ = GetElement().GetComponent<FaderTrack>();
}

void VolumeFader::Show(float position) {
    if (track_ && !Dragging()) track_->SetPosition(position);
}

void VolumeFader::OnPointerAt(Vec2 position) {
    // NaN would pass the size comparison, so finiteness is tested first.
    if (!track_ || !IsInteractable() || !std::isfinite(position.x) || std::fabs(position.x) > 1e5f)
        return;  // a pointer that left the window
    const float before = track_->Position();
    track_->SetPosition(track_->PositionAt(track_->GetElement().WorldRect(), position.x));
    // Compared after setting, so a pointer that leaves the track's position unchanged raises
    // nothing.
    if (track_->Position() != before) Moved.Raise(track_->Position());
}

}  // namespace tally
