/*
 * Shows and hides the layer through its element's own active flag, while IsShown() also needs the
 * element's ancestors active.
 */
#include "prompts/PopupsScreen.h"

#include "engine/Element.h"

namespace tally {

PopupsScreen::PopupsScreen() {
    RegisterAction("OnCloseDialog", [this] { OnCloseDialog(); });
}

void PopupsScreen::OnCloseDialog() {
    GetElement().SetActive(false);
}

void PopupsScreen::Show() {
    GetElement().SetActive(true);
}

bool PopupsScreen::IsShown() const {
    return GetElement().ActiveInHierarchy();
}

}  // namespace tally
