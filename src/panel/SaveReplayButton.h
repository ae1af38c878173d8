#pragma once
// SaveReplayButton: saves OBS's replay buffer; shows a short confirmation for a while
// after OBS reported a replay saved. Dimmed and inert while the buffer is off or unavailable.
// Screen fields: those of StudioButton.
#include "panel/StudioButton.h"

namespace tally {

class SaveReplayButton : public StudioButton {
    TALLY_COMPONENT(SaveReplayButton)
public:
    void OnClick() override;

protected:
    Look GetLook() const override;
    void WatchState() const override;
    void LateUpdate() override;

private:
    static constexpr double kConfirmSeconds = 2.0;
    int32_t seenSaves_ = -1;  // the count of saved replays last seen; -1: none seen yet
    double confirmUntil_ = -1;
};

}  // namespace tally
