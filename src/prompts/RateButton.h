#pragma once
// RateButton: keeps the rating dialog's rate button disabled until a star is picked (checked
// at each late update). The tap itself is bound in the asset: the button's "onClick" calls
// RatePopupDialog.Rate.
// Screen fields: "starsMultiToggle" (the star picker), "button" (the rate Button element).
#include "engine/Component.h"

namespace tally {

class Button;
class StarsMultiToggle;

class RateButton : public Component {
    TALLY_COMPONENT(RateButton)
public:
    void SetParts(StarsMultiToggle* stars, Button* button) {
        starsMultiToggle_ = stars;
        button_ = button;
    }

protected:
    void Configure(Fields& fields) override;
    void LateUpdate() override;

private:
    StarsMultiToggle* starsMultiToggle_ = nullptr;
    Button* button_ = nullptr;
};

}  // namespace tally
