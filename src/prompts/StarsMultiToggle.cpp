/*
 * Keeps the picked value for a row of buttons, whose Clicked events lead to OnClick(), which
 * repaints the row.
 */
#include "prompts/StarsMultiToggle.h"

#include "engine/Fields.h"

namespace tally {

void StarsMultiToggle::Configure(Fields& fields) {
    toggleButtons_ = fields.RefList<ToggleButton>("toggleButtons");
    std::erase(toggleButtons_, nullptr);  // already reported by the field reader
}

void StarsMultiToggle::Start() {
    // Start() subscribes to the buttons listed at that moment, so the list must be set before it
    // runs.
    for (ToggleButton* button : toggleButtons_)
        clicks_.emplace_back(button->Clicked,
                             [this](ToggleButton::ToggleButtonData data) { OnClick(data); });
}

void StarsMultiToggle::OnEnable() {
    value_ = 0;
    for (ToggleButton* button : toggleButtons_) button->SetToggled(false);
}

void StarsMultiToggle::OnClick(const ToggleButton::ToggleButtonData& data) {
    value_ = data.IntValue;
    for (ToggleButton* button : toggleButtons_) button->SetToggled(button->IntValue() <= value_);
}

}  // namespace tally
