/*
 * Looks up the screen's areas by field name when it is configured, then turns the connect dialog
 * on at start. A connect dialog reference that is null is skipped.
 */
#include "screens/MainUI.h"

#include "engine/Element.h"
#include "engine/Fields.h"

namespace tally {

void MainUI::Configure(Fields& f) {
    serverCommunication = f.ElementRef("serverCommunication");
    howtoPopup = f.ElementRef("howtoPopup");
    connectPopup = f.ElementRef("connectPopup");
    connectErrorPopup = f.ElementRef("connectErrorPopup");
    buttonsPanel = f.ElementRef("buttonsPanel");
    statusPanel = f.ElementRef("statusPanel");
    settings = f.ElementRef("settings");
    settingsCustomize = f.ElementRef("settingsCustomize");
    settingsSelectButton = f.ElementRef("settingsSelectButton");
}

void MainUI::Start() {
    if (connectPopup) connectPopup->SetActive(true);
}

}  // namespace tally
