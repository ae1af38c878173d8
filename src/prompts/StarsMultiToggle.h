#pragma once
// StarsMultiToggle: the star picker. Each time it becomes enabled it starts with no star
// picked (Value 0, every star off). A tap on a star sets Value to that star's IntValue and
// lights every star whose IntValue is at most Value; tapping the picked star keeps it.
// Screen field: "toggleButtons" (the ToggleButton elements, in order).
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "prompts/ToggleButton.h"

namespace tally {

class StarsMultiToggle : public Component {
    TALLY_COMPONENT(StarsMultiToggle)
public:
    int Value() const { return value_; }
    void OnClick(const ToggleButton::ToggleButtonData& data);
    void SetToggleButtons(std::vector<ToggleButton*> buttons) {
        toggleButtons_ = std::move(buttons);
    }

protected:
    void Configure(Fields& fields) override;
    void Start() override;
    void OnEnable() override;

private:
    std::vector<ToggleButton*> toggleButtons_;
    int value_ = 0;
    std::vector<Subscription> clicks_;
};

}  // namespace tally
