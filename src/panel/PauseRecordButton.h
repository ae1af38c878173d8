#pragma once
// PauseRecordButton: pauses a running recording and resumes a paused one. Paused: the
// highlight color and the paused icon; recording: the pause icon, disabled; dimmed and inert
// while OBS does not record. Its state comes with the streaming status every grid polls.
// Screen fields: those of StudioButton.
#include "panel/StudioButton.h"

namespace tally {

class PauseRecordButton : public StudioButton {
    TALLY_COMPONENT(PauseRecordButton)
public:
    void OnClick() override;

protected:
    Look GetLook() const override;
};

}  // namespace tally
