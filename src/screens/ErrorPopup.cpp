/*
 * Subscribes to the session's events at start, then turns each failed attempt into a dialog whose
 * visible elements match the kind of failure. Configure has to fill the three element lists before
 * ShowFor picks one. Showing, hiding and the subscriptions themselves come from SessionDialog.
 */
#include "screens/ErrorPopup.h"

#include "engine/Element.h"
#include "engine/Fields.h"
#include "link/ServerCommunication.h"
#include "ui/Text.h"

namespace tally {

void ErrorPopup::Configure(Fields& f) {
    SessionDialog::Configure(f);
    title_ = f.Ref<Text>("title");
    connectionHelp_ = f.ElementList("connectionHelp");
    passwordRefused_ = f.ElementList("passwordRefused");
    passwordNeeded_ = f.ElementList("passwordNeeded");
}

void ErrorPopup::Start() {
    if (ServerCommunication* session = Communication()) {
        Follow(session->ConnectionOpened, &SessionDialog::Hide);
        Follow(session->ConnectionClosed, &SessionDialog::Hide);
        // The kind is read when the event fires, so each failure picks its own help.
        Follow(session->ConnectionFailed, [this, session] { ShowFor(session->ErrorKind()); });
    }
    Hide();
}

void ErrorPopup::ShowFor(ConnectionFailure failure) {
    const std::vector<Element*>& shown =
        failure == ConnectionFailure::PasswordRefused  ? passwordRefused_
        : failure == ConnectionFailure::PasswordNeeded ? passwordNeeded_
                                                       : connectionHelp_;
    // All lists go off before the chosen one goes on, so an element named in two lists still ends
    // up shown.
    for (const auto* list : {&connectionHelp_, &passwordRefused_, &passwordNeeded_})
        for (Element* e : *list) e->SetActive(false);
    for (Element* e : shown) e->SetActive(true);
    Show();
}

}  // namespace tally
