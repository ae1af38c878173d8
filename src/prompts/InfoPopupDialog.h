#pragma once
// InfoPopupDialog: the information popup, three pages that teach a new user what Tally needs
// (OBS running; its WebSocket server enabled, and the port; this computer's address typed
// into Tally). Each time it becomes enabled it opens on its first page. Next and Back move one
// page (and stay put at either end); ShowStep(n) opens page n (1 to 3).
// Screen fields: "screen" (PopupsScreen), "step1", "step2", "step3" (page elements).
// Asset-callable: "Close", "Next", "Back", "ShowStep" (int argument).
#include <array>

#include "prompts/PopupDialog.h"

namespace tally {

class Element;

class InfoPopupDialog : public PopupDialog {
    TALLY_COMPONENT(InfoPopupDialog)
public:
    InfoPopupDialog();
    void Next() { ShowStep(currentStep_ + 1); }
    void Back() { ShowStep(currentStep_ - 1); }
    // Shows page `step` (1-based) alone; out-of-range steps are ignored.
    void ShowStep(int step);
    int CurrentStep() const { return currentStep_; }
    void SetSteps(Element* step1, Element* step2, Element* step3) {
        steps_ = {step1, step2, step3};
    }

protected:
    void Configure(Fields& fields) override;
    void OnEnable() override { ShowStep(1); }

private:
    std::array<Element*, 3> steps_{};
    int currentStep_ = 1;
};

}  // namespace tally
