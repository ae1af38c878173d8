/*
 * Shows one of two images to match a toggle, driven by the toggle's bound event and by OnEnable.
 */
#include "appearance/TwoIconsToggle.h"

#include "engine/Fields.h"
#include "ui/Image.h"
#include "ui/Toggle.h"

namespace tally {

TwoIconsToggle::TwoIconsToggle() {
    RegisterAction("OnValueChangedHandler", [this](const ActionArg& arg) {
        // An argument that is not a bool is ignored, and the images stay as they were.
        if (const bool* b = std::get_if<bool>(&arg)) OnValueChangedHandler(*b);
    });
    RegisterAction("SwitchToggle", [this] { SwitchToggle(); });
}

void TwoIconsToggle::Configure(Fields& fields) {
    toggle = fields.Ref<Toggle>("toggle");
    onImage = fields.Ref<Image>("onImage");
    offImage = fields.Ref<Image>("offImage");
}

void TwoIconsToggle::OnEnable() {
    if (toggle) OnValueChangedHandler(toggle->IsOn());
}

void TwoIconsToggle::OnValueChangedHandler(bool bValue) {
    if (onImage) onImage->SetShown(bValue);
    if (offImage) offImage->SetShown(!bValue);
}

void TwoIconsToggle::SwitchToggle() {
    // The images are not touched here; they follow when the toggle's event reaches
    // OnValueChangedHandler.
    if (toggle) toggle->SetIsOn(!toggle->IsOn());
}

}  // namespace tally
