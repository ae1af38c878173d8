/*
 * Gives taps and the "Click" action one shared path, which does nothing while the button is
 * inactive, disabled or not interactable.
 */
#include "ui/Button.h"

namespace tally {

Button::Button() {
    RegisterAction("Click", [this] { Click(); });
}

void Button::Click() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    OnClick.Raise();
    onClickCalls_.Invoke();
}

void Button::Configure(Fields& fields) {
    Selectable::Configure(fields);
    onClickCalls_ = fields.Actions("onClick");
}

}  // namespace tally
