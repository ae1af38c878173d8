/*
 * Shows or hides one line of text as the session's connection opens and closes. Start hides the
 * line and subscribes Update to both events; Update works out the text and visibility afresh from
 * the session each time.
 */
#include "screens/PortNotice.h"

#include "engine/Element.h"
#include "engine/Fields.h"
#include "languages/LC.h"
#include "link/ServerCommunication.h"
#include "ui/Text.h"

namespace tally {

void PortNotice::Configure(Fields& fields) {
    session_ = fields.Ref<ServerCommunication>("serverCommunication");
    line_ = fields.ElementRef("line");
}

void PortNotice::Start() {
    if (line_) line_->SetActive(false);
    // Update uses session_ unchecked, which holds because it is subscribed only past this point.
    if (!session_) return;
    opened_ = Subscription(session_->ConnectionOpened, [this] { Update(); });
    closed_ = Subscription(session_->ConnectionClosed, [this] { Update(); });
}

void PortNotice::Update() {
    if (!line_) return;
    auto port = session_->IsConnected() ? session_->AnsweredOnOtherPort() : std::nullopt;
    if (port) {
        // "OBS answered on 4455": the translation ends where the number goes.
        if (auto* shown = line_->GetComponent<Text>())
            shown->SetText(LC::TR("connect.answered.on") + " " + std::to_string(*port));
    }
    line_->SetActive(port.has_value());
}

}  // namespace tally
