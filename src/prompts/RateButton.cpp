/*
 * Polls the picker at each late update instead of subscribing to it, and leaves the button alone
 * if either reference is missing.
 */
#include "prompts/RateButton.h"

#include "engine/Fields.h"
#include "prompts/StarsMultiToggle.h"
#include "ui/Button.h"

namespace tally {

void RateButton::Configure(Fields& fields) {
    starsMultiToggle_ = fields.Ref<StarsMultiToggle>("starsMultiToggle");
    button_ = fields.Ref<Button>("button");
}

void RateButton::LateUpdate() {
    if (button_ && starsMultiToggle_) button_->SetInteractable(starsMultiToggle_->Value() != 0);
}

}  // namespace tally
