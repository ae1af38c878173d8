#pragma once
// TwoIconsToggle: shows one of two images by a toggle's state (no theme colors). Each time it
// becomes active it matches the images to the toggle, so a change made while it was inactive
// shows too.
// Screen fields: "toggle", "onImage", "offImage" (element paths). Bind the toggle's
// "onValueChanged" to "TwoIconsToggle.OnValueChangedHandler"; "TwoIconsToggle.SwitchToggle" can
// be bound to any control.
#include "engine/Component.h"

namespace tally {

class Toggle;
class Image;

class TwoIconsToggle : public Component {
    TALLY_COMPONENT(TwoIconsToggle)
public:
    TwoIconsToggle();

    // Shows onImage exactly when `bValue`, offImage exactly when not.
    void OnValueChangedHandler(bool bValue);
    // Flips the toggle, which raises its change event as a tap would.
    void SwitchToggle();

    Toggle* toggle = nullptr;
    Image* onImage = nullptr;
    Image* offImage = nullptr;

protected:
    void Configure(Fields& fields) override;
    void OnEnable() override;
};

}  // namespace tally
