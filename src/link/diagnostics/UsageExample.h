#pragma once
// UsageExample: the message test console. It sends fixed obs-websocket requests through the
// session's record-serializing send (ServerCommunication::EchoMessage) and, while it is
// enabled, shows in the form's response area the reply to the last request it sent: only a
// message whose "message-id" is that request's (polling replies and events pass it by).
// Asset fields: "communication" (ServerCommunication; when absent, the screen's first session
// at creation), "uiForm" (UIForm).
// Actions for buttons: "OnSendForm", "UseHeartbeat", "GetStats".
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "link/diagnostics/EchoMessageModel.h"

namespace tally {

class ServerCommunication;
class UIForm;

class UsageExample : public Component {
    TALLY_COMPONENT(UsageExample)
public:
    UsageExample();

    ServerCommunication* communication = nullptr;
    UIForm* uiForm = nullptr;

    // The send action: sends "GetAuthRequired" and clears the input field (the typed text
    // itself is not sent).
    void OnSendForm();
    void UseHeartbeat();  // sends "GetVersion"
    void GetStats();      // sends "GetStats"
    void OnReceivedEchoMessage(const EchoMessageModel& message);

protected:
    void Configure(Fields& fields) override;
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void SendRequestOfType(const std::string& requestType);
    std::string NewMessageId();
    bool AnswersLastRequest(const std::string& text) const;

    Subscription sendClicked_;
    Subscription received_;
    std::string lastRequestId_;  // empty until the console has sent something
};

}  // namespace tally
