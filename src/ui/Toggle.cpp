/*
 * Keeps an on/off state and shows its mark graphic to match. Taps and the "SetIsOn" action both go
 * through SetIsOn, which notifies listeners.
 */
#include "ui/Toggle.h"

#include "ui/Graphic.h"

namespace tally {

Toggle::Toggle() {
    RegisterAction("SetIsOn", [this](const ActionArg& arg) {
        if (const auto* b = std::get_if<bool>(&arg)) SetIsOn(*b);
    });
}

void Toggle::SetIsOn(bool on) {
    // Stops a listener that sets the same value again from notifying endlessly.
    if (isOn_ == on) return;
    isOn_ = on;
    // The mark is updated first, so listeners already see the new look.
    ShowMark();
    OnValueChanged.Raise(on);
    onValueChangedCalls_.Invoke(ActionArg(on));
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    if (isOn_ == on) return;
    isOn_ = on;
    ShowMark();
}

void Toggle::Configure(Fields& fields) {
    Selectable::Configure(fields);
    isOn_ = fields.Bool("isOn", isOn_);
    mark_ = fields.Ref<Graphic>("graphic");
    onValueChangedCalls_ = fields.Actions("onValueChanged");
    ShowMark();
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    ShowMark();
}

void Toggle::ShowMark() {
    if (mark_) mark_->SetShown(isOn_);
}

}  // namespace tally
