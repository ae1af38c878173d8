#pragma once
// VirtualCamButton: starts or stops OBS's virtual camera (on: the warning color). Dimmed,
// with the reason in the log, while OBS refuses it (no virtual camera device); a tap then asks
// again.
// Screen fields: those of StudioButton.
#include "panel/StudioButton.h"

namespace tally {

class VirtualCamButton : public StudioButton {
    TALLY_COMPONENT(VirtualCamButton)
public:
    void OnClick() override;

protected:
    Look GetLook() const override;
    void WatchState() const override;
};

}  // namespace tally
