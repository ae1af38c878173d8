#include "screens/PreferenceToggle.h"

#include "engine/Fields.h"
#include "platform/Platform.h"
#include "ui/Toggle.h"

namespace tally {

PreferenceToggle::PreferenceToggle() {
    RegisterAction("OnToggle", [this](const ActionArg& arg) {
        if (const bool* on = std::get_if<bool>(&arg)) OnToggle(*on);
    });
}

void PreferenceToggle::Configure(Fields& fields) {
    toggle_ = fields.Ref<Toggle>("toggle");
    key_ = fields.String("key", key_);
}

void PreferenceToggle::OnEnable() {
    // Mirrors the stored choice without raising the toggle's change (which would store it back).
    if (toggle_ && !key_.empty())
        toggle_->SetIsOnWithoutNotify(GetPlatform().preferences.GetInt(key_, 0) == 1);
}

void PreferenceToggle::OnToggle(bool on) {
    if (!key_.empty()) GetPlatform().preferences.SetInt(key_, on ? 1 : 0);
}

}  // namespace tally
