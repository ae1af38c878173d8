#include "appearance/NightModeToggle.h"

#include "appearance/NightMode.h"
#include "engine/Fields.h"
#include "platform/Platform.h"
#include "ui/Toggle.h"

namespace tally {

NightModeToggle::NightModeToggle() {
    RegisterAction("OnToggle", [this](const ActionArg& arg) {
        if (const bool* b = std::get_if<bool>(&arg)) OnToggle(*b);
    });
}

void NightModeToggle::Configure(Fields& fields) {
    toggle = fields.Ref<Toggle>("toggle");
}

void NightModeToggle::OnEnable() {
    if (toggle) toggle->SetIsOnWithoutNotify(NightMode::IsOn());
}

void NightModeToggle::OnToggle(bool value) {
    NightMode::SetIsOn(GetPlatform().preferences, value);
    // Raises the toggle's event when the switch could not make the mode true, so the fallback
    // to off runs through OnToggle(false) and loads the light theme.
    if (toggle) toggle->SetIsOn(NightMode::IsOn());
}

}  // namespace tally
