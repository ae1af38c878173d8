#include "screens/ErrorPopup.h"

#include "engine/Fields.h"
#include "link/ServerCommunication.h"
#include "ui/Text.h"

namespace tally {

void ErrorPopup::Configure(Fields& f) {
    SessionDialog::Configure(f);
    title_ = f.Ref<Text>("title");
}

void ErrorPopup::Start() {
    if (ServerCommunication* session = Communication()) {
        Follow(session->ConnectionOpened, &SessionDialog::Hide);
        Follow(session->ConnectionClosed, &SessionDialog::Hide);
        Follow(session->ConnectionFailed, &SessionDialog::Show);
    }
    Hide();
}

}  // namespace tally
