#include "screens/SettingsScreen.h"

#include "engine/Element.h"

namespace tally {

SettingsScreen::SettingsScreen() {
    // Controls of the screen open and close the settings through these.
    RegisterAction("Open", [this] { GetElement().SetActive(true); });
    RegisterAction("Close", [this] { GetElement().SetActive(false); });
}

void SettingsScreen::Configure(Fields& f) {
    onDisabledCalls_ = f.Actions("onDisabled");
}

void SettingsScreen::OnDisable() {
    OnDisabled.Raise();
    onDisabledCalls_.Invoke();
}

}  // namespace tally
