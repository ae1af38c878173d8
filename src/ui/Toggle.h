#pragma once
// Toggle: a selectable with an on/off state that flips on each tap. Its mark graphic is shown
// while on. OnValueChanged is raised with the new state only when the state really changes;
// SetIsOnWithoutNotify() mirrors a state from elsewhere without raising it.
// Asset fields: "isOn", "graphic" (the mark), "onValueChanged" calls (get the new state).
// Asset calls: "Toggle.SetIsOn" (a boolean argument).
#include "engine/Event.h"
#include "engine/Fields.h"
#include "ui/Selectable.h"

namespace tally {

class Toggle : public Selectable {
    TALLY_COMPONENT(Toggle)
public:
    Toggle();
    Event<bool> OnValueChanged;
    bool IsOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    Graphic* Mark() const { return mark_; }

protected:
    void Configure(Fields& fields) override;
    void OnEnable() override;
    void OnTap() override { SetIsOn(!isOn_); }

private:
    void ShowMark();
    bool isOn_ = false;
    Graphic* mark_ = nullptr;
    ActionList onValueChangedCalls_;
};

}  // namespace tally
