#pragma once
// ScreenSettings: keeps the device's screen awake while the app is open (set at start).
#include "engine/Component.h"

namespace tally {

class ScreenSettings : public Component {
    TALLY_COMPONENT(ScreenSettings)
protected:
    void Start() override;
};

}  // namespace tally
