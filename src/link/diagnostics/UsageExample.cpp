/*
 * Sends fixed test requests over a session and shows the matching reply in a form. Each action
 * goes through SendRequestOfType, which gives the request a fresh id and remembers it; incoming
 * messages are compared with that id, and only a match reaches the form. The session has to be
 * settled in Awake before OnEnable subscribes to its messages, or no reply would be shown.
 */
#include "link/diagnostics/UsageExample.h"

#include <boost/json/parse.hpp>

#include "engine/Fields.h"
#include "engine/FindInterfaces.h"
#include "link/ServerCommunication.h"
#include "link/diagnostics/UIForm.h"
#include "platform/Platform.h"

namespace tally {

UsageExample::UsageExample() {
    RegisterAction("OnSendForm", [this] { OnSendForm(); });
    RegisterAction("UseHeartbeat", [this] { UseHeartbeat(); });
    RegisterAction("GetStats", [this] { GetStats(); });
}

void UsageExample::Configure(Fields& fields) {
    communication = fields.Ref<ServerCommunication>("communication");
    uiForm = fields.Ref<UIForm>("uiForm");
}

void UsageExample::Awake() {
    // A console screen loaded beside the main screen need not know the session's path.
    if (!communication) {
        auto sessions = FindInterfaces::Find<ServerCommunication>(GetScreen());
        if (!sessions.empty()) communication = sessions.front();
    }
}

void UsageExample::Start() {
    // Held until OnDestroy rather than OnDisable, so the form's event still sends while the
    // console is disabled; only the display of replies stops then.
    if (uiForm) sendClicked_ = Subscription(uiForm->OnSendButtonClicked, [this] { OnSendForm(); });
}

void UsageExample::OnEnable() {
    if (communication)
        received_ = Subscription(communication->MessageReceived, [this](const std::string& text) {
            if (AnswersLastRequest(text)) OnReceivedEchoMessage(EchoMessageModel{text});
        });
}

void UsageExample::OnDisable() {
    received_.Reset();
}

void UsageExample::OnDestroy() {
    sendClicked_.Reset();
}

void UsageExample::OnSendForm() {
    SendRequestOfType("GetAuthRequired");
    if (uiForm) uiForm->ClearInputField();
}

void UsageExample::UseHeartbeat() {
    SendRequestOfType("GetVersion");
}

void UsageExample::GetStats() {
    SendRequestOfType("GetStats");
}

void UsageExample::OnReceivedEchoMessage(const EchoMessageModel& message) {
    if (uiForm) uiForm->ShowServerResponse(message.text);
}

void UsageExample::SendRequestOfType(const std::string& requestType) {
    if (!communication) {
        GetLog().Warning("Message test console: no session to send " + requestType + " through");
        return;
    }
    // A bare text has no fields for the record writer (it would go out as "{}"): send it as a
    // request record, which the writer turns into "request-type" and "message-id".
    ServerCommunication::OBSRequest request;
    request.request_type = requestType;
    request.message_id = NewMessageId();
    // Stored before the send, so a reply delivered during the call already matches. A second
    // request overwrites the id, and a late reply to the first is then ignored.
    lastRequestId_ = request.message_id;
    communication->EchoMessage(request);
}

bool UsageExample::AnswersLastRequest(const std::string& text) const {
    // Without this check, a message with an empty "message-id" would match before anything was
    // sent.
    if (lastRequestId_.empty()) return false;
    // Passing an error code makes malformed text a plain "no" instead of an exception.
    boost::json::error_code ec;
    boost::json::value value = boost::json::parse(text, ec);
    if (ec || !value.is_object()) return false;
    const auto* id = value.get_object().if_contains("message-id");
    return id && id->is_string() && id->get_string() == lastRequestId_;
}

std::string UsageExample::NewMessageId() {
    std::string id;
    auto& random = GetPlatform().random;
    for (int i = 0; i < 16; ++i)
        id.push_back(
            ServerCommunication::kIdAlphabet[static_cast<std::size_t>(random.Range(0, 62))]);
    return id;
}

}  // namespace tally
