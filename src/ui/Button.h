#pragma once
// Button: a selectable that raises OnClick when tapped while interactable. Code subscribes to
// OnClick; the asset's "onClick" list of calls runs after the code handlers.
// Asset calls: "Button.Click".
#include "engine/Event.h"
#include "engine/Fields.h"
#include "ui/Selectable.h"

namespace tally {

class Button : public Selectable {
    TALLY_COMPONENT(Button)
public:
    Button();
    Event<> OnClick;
    // What a tap does: raises OnClick, then runs the authored calls. Tests of screens use taps
    // through UiSystem instead.
    void Click();

protected:
    void Configure(Fields& fields) override;
    void OnTap() override { Click(); }

private:
    ActionList onClickCalls_;
};

}  // namespace tally
