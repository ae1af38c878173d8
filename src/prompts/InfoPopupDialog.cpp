/*
 * Makes the popup's paging callable by name and shows one of three page elements at a time, with
 * page changes going through ShowStep().
 */
#include "prompts/InfoPopupDialog.h"

#include "engine/Fields.h"

namespace tally {

InfoPopupDialog::InfoPopupDialog() {
    RegisterAction("Next", [this] { Next(); });
    RegisterAction("Back", [this] { Back(); });
    RegisterAction("ShowStep", [this](const ActionArg& arg) {
        if (const int* step = std::get_if<int>(&arg)) ShowStep(*step);
    });
}

void InfoPopupDialog::Configure(Fields& fields) {
    PopupDialog::Configure(fields);
    steps_ = {fields.ElementRef("step1"), fields.ElementRef("step2"), fields.ElementRef("step3")};
}

void InfoPopupDialog::ShowStep(int step) {
    // Next() and Back() rely on this to stop at the ends: from page 3, Next() asks for 4 and
    // nothing changes.
    if (step < 1 || step > static_cast<int>(steps_.size())) return;
    currentStep_ = step;
    for (std::size_t i = 0; i < steps_.size(); ++i)
        if (steps_[i]) steps_[i]->SetActive(static_cast<int>(i) + 1 == step);
}

}  // namespace tally
