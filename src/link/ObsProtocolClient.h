#pragma once
// ObsProtocolClient: a WebSocket client to OBS that finds out which protocol version the server
// speaks and lets the session go on writing and reading 4.x either way.
//
// Detection. The inner client offers the subprotocol "obswebsocket.json" in its handshake; a
// 5.x server selects it in its answer, a 4.x server answers none. So the protocol is known the
// moment the socket opens, and a 4.x connection costs nothing more. A 4.x server on a library
// that selects whatever a client offers first (Node's ws does) also answers with it, but sends
// no Hello: after kHelloWaitSeconds without one the same connection goes on as 4.x.
//
// Protocols.
// - 4.x without a password: exactly the plain client. ConnectionOpened is raised as the socket
//   opens, messages pass through untouched. A server that wants a password answers requests
//   "Not Authenticated": the connection is then closed and FailureAfterOpen() says why.
// - 4.x with a password: "GetAuthRequired" and, when asked for, "Authenticate" go out first;
//   ConnectionOpened follows the server's "ok". "Authentication Failed." fails the attempt.
// - 5.x: Hello is answered with Identify (with the authentication string when Hello carries a
//   challenge); ConnectionOpened follows Identified. Close 4009 fails the attempt; requests and
//   responses are translated (Obs5Translator).
// Until the connection is ready IsConnectionOpen() is false and nothing the session sends reaches
// the server: it waits here and goes out, translated where needed, once the connection is ready.
//
// Outcomes as the session sees them: Connect()'s task fails with a message that names the cause
// (a failed handshake, a wrong or missing password, a server that closed or did not answer in
// time); ConnectionOpened when the connection is ready; ConnectionFailed when the handshake ended
// with the socket not open.
//
// Threads. UI thread only; the handshake steps run from the dispatcher, once per frame, while
// the connection is being set up. The password is kept for the attempt only and never logged.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Dispatcher.h"
#include "engine/Lifetime.h"
#include "link/IWsClient.h"
#include "link/Obs5Translator.h"
#include "platform/Clock.h"
#include "platform/Log.h"

namespace tally {

enum class ObsProtocol { Unknown, V4, V5 };

class ObsProtocolClient : public IWsClient {
public:
    // How long setting up the connection may take once the socket is open.
    static constexpr double kSetupTimeoutSeconds = 10.0;
    // How long a server that selected the 5.x subprotocol may take to send Hello before it is
    // taken for 4.x (a real 5.x server sends it at once).
    static constexpr double kHelloWaitSeconds = 1.0;

    // `inner` must offer Obs5Translator::kSubprotocol in its handshake (see WsClient).
    ObsProtocolClient(std::unique_ptr<IWsClient> inner, std::optional<std::string> password,
                      Log& log, Dispatcher& dispatcher, const IClock& clock);
    ~ObsProtocolClient() override;

    UiPromise<WsOutcome> Connect() override;
    UiPromise<WsOutcome> Disconnect() override { return inner_->Disconnect(); }
    bool IsConnecting() const override;
    bool IsConnectionOpen() const override { return ready_ && inner_->IsConnectionOpen(); }
    void Send(std::string message) override;
    void SendBatch(std::vector<std::string> messages) override;
    // For 5.x, translates what has arrived before handing the queue over.
    ReceiveQueue& receiveQueue() override;
    void Detach() override;
    std::optional<WsOutcome> FailureAfterOpen() const override { return failureAfterOpen_; }

    ObsProtocol Protocol() const { return protocol_; }
    // 5.x: asks for the event categories `extra` (bits of Identify's eventSubscriptions, such
    // as the high-volume 1 << 16 of InputVolumeMeters) beside those Identify asked for, with a
    // Reidentify; 0 goes back to Identify's alone. 4.x pushes every event unasked: nothing.
    void SetExtraEventSubscriptions(std::int64_t extra);
    static constexpr std::int64_t kInputVolumeMeters = 1 << 16;
    IWsClient& Inner() { return *inner_; }

private:
    enum class Step {
        Idle,
        Handshake,
        AwaitHello,
        AwaitIdentified,
        AwaitAuthRequired,
        AwaitAuthenticated,
        Ready,
        Failed
    };

    void OnInnerOpened();
    void OnInnerFailed();
    void StartV4();
    void ScheduleStep();
    void RunStep();
    void HandleSetupMessage(const std::string& text);
    void BecomeReady();
    void Fail(std::string error, ConnectionFailure failure = ConnectionFailure::Other);
    void ScreenForNotAuthenticated();
    void SendNow(std::string message);
    // 5.x: the request in 5.x form, or none when it is answered here (the answer queued).
    std::optional<std::string> ToServer(const std::string& message);
    void Translate();

    std::unique_ptr<IWsClient> inner_;
    std::optional<std::string> password_;
    Log& log_;
    Dispatcher& dispatcher_;
    const IClock& clock_;

    ObsProtocol protocol_ = ObsProtocol::Unknown;
    Step step_ = Step::Idle;
    bool ready_ = false;
    std::optional<WsOutcome> failureAfterOpen_;
    double setupStarted_ = 0;
    std::optional<UiPromise<WsOutcome>> task_;
    std::vector<std::string> waiting_;  // sent by the session before the connection was ready
    Obs5Translator translator_;
    std::int64_t identifySubscriptions_ = 0;  // what Identify asked for
    std::int64_t extraSubscriptions_ = 0;
    ReceiveQueue translated_;
    // Expires on Detach and destruction, so steps still posted to the dispatcher do nothing.
    Lifetime life_;
};

// The client the session dials with: a WsClient offering Obs5Translator::kSubprotocol, behind an
// ObsProtocolClient. Throws as WsClient does when the URL does not parse.
std::unique_ptr<IWsClient> MakeObsClient(const std::string& url,
                                         std::optional<std::string> password, Log& log,
                                         Dispatcher& dispatcher, const IClock& clock);

}  // namespace tally
