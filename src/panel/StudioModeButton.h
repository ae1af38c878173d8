#pragma once
// StudioModeButton: turns OBS's studio mode on or off. While it is on, scene buttons set the
// preview scene and the transition button takes it to the program.
// Screen fields: those of StudioButton.
#include "panel/StudioButton.h"

namespace tally {

class StudioModeButton : public StudioButton {
    TALLY_COMPONENT(StudioModeButton)
public:
    void OnClick() override;

protected:
    Look GetLook() const override;
    void WatchState() const override;
};

}  // namespace tally
