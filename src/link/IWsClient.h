#pragma once
// IWsClient: what the OBS session needs of a WebSocket client. WsClient is the real one; tests
// put a fake behind the session's client factory so a URL can be built and checked without
// dialling. The contract is WsClient's (see WsClient.h).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Event.h"
#include "engine/UiPromise.h"
#include "link/ConnectionFailure.h"
#include "link/ReceiveQueue.h"

namespace tally {

// The socket's state as the client sees it. Any thread may read it.
enum class SocketState { None, Connecting, Open, Closing, Closed, Aborted };
std::string_view SocketStateName(SocketState state);

// How a task of the client ended: no error, or the error's message (and, for a failed
// attempt, what kind of failure it was).
struct WsOutcome {
    std::optional<std::string> error;
    ConnectionFailure failure = ConnectionFailure::Other;
    // Nothing listened on the port: the server's machine refused the TCP connection.
    bool refused = false;
    bool Failed() const { return error.has_value(); }
};

class IWsClient {
public:
    virtual ~IWsClient() = default;

    Event<> ConnectionOpened;
    Event<> ConnectionFailed;

    virtual UiPromise<WsOutcome> Connect() = 0;
    virtual UiPromise<WsOutcome> Disconnect() = 0;
    virtual bool IsConnecting() const = 0;
    virtual bool IsConnectionOpen() const = 0;
    virtual void Send(std::string message) = 0;
    // Sends the messages in order, as Send would one after the other, for a caller that does not
    // wait for their answers at once (a poll): a client may hand them over together and let them
    // leave in as few TCP segments as it can.
    virtual void SendBatch(std::vector<std::string> messages) {
        for (auto& message : messages) Send(std::move(message));
    }
    virtual ReceiveQueue& receiveQueue() = 0;

    // What the server said beside its messages, for telling protocol versions apart
    // (ObsProtocolClient): the subprotocol its handshake answer selected ("" for none), readable
    // once the socket is open, and the code of its close frame once one arrived. UI thread.
    virtual std::string SelectedSubprotocol() const { return {}; }
    virtual std::optional<int> ServerCloseCode() const { return std::nullopt; }
    // Set when the client itself ended a connection that had opened, for a reason the user must
    // see as a failed attempt (OBS turned out to want a password). UI thread.
    virtual std::optional<WsOutcome> FailureAfterOpen() const { return std::nullopt; }

    // UI thread: the owner lets go of the client. Completion steps still on their way to the UI
    // thread are dropped and the events lose their handlers; afterwards the client may be
    // destroyed on any thread.
    virtual void Detach() = 0;
};

// Makes the client for one connection attempt; throws when the URL does not parse.
using WsClientFactory = std::function<std::unique_ptr<IWsClient>(const std::string& url)>;

}  // namespace tally
