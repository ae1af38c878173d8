#pragma once
// ReplayBufferButton: starts or stops OBS's replay buffer (on: the warning color). Dimmed,
// with the reason in the log, while OBS refuses it (replays not enabled in its output
// settings); a tap then asks again.
// Screen fields: those of StudioButton.
#include "panel/StudioButton.h"

namespace tally {

class ReplayBufferButton : public StudioButton {
    TALLY_COMPONENT(ReplayBufferButton)
public:
    void OnClick() override;

protected:
    Look GetLook() const override;
    void WatchState() const override;
};

}  // namespace tally
