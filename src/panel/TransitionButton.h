#pragma once
// TransitionButton: in studio mode, transitions the preview scene to the program; dimmed
// and inert outside studio mode.
// Screen fields: those of StudioButton.
#include "panel/StudioButton.h"

namespace tally {

class TransitionButton : public StudioButton {
    TALLY_COMPONENT(TransitionButton)
public:
    void OnClick() override;

protected:
    Look GetLook() const override;
    void WatchState() const override;
};

}  // namespace tally
