#pragma once
// ServerCommunication: the OBS session, the one object through which the app talks to OBS.
// It builds "ws://<host>:<port>", makes a new client for each attempt (through a factory, so
// tests can check the URL without dialling), turns the client's outcome into its own three
// events, notices a lost connection, and at each late update hands every received message,
// oldest first, to the response handler, which keeps `stats` current.
//
// Outcomes: the handshake opens the socket -> ConnectionOpened; the handshake ends without
// error but the socket is not open -> ConnectionClosed; the handshake fails -> ConnectionFailed
// with the error's message in ErrorDescription; a URL that does not parse -> a log line only.
// A connection noticed lost at a late update -> ConnectionClosed, once.
//
// A client the session replaces (a new ConnectToServer during an attempt or connection) or lets
// go of is detached at once, so its outcome no longer reaches the session, and is closed and
// joined on the reaper's thread. Everything here runs on the UI thread.
#include <boost/json/value.hpp>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Lifetime.h"
#include "link/ClientReaper.h"
#include "link/IServerCommunication.h"
#include "link/IWsClient.h"

namespace tally {

class ServerCommunication : public Component, public IServerCommunication {
    TALLY_COMPONENT(ServerCommunication)
public:
    // A request in field form, for EchoMessage.
    struct OBSRequest {
        std::string request_type;
        std::string message_id;
        std::string request_parameters;
    };
    struct OBSRequestMute {
        std::string request_type;
        std::string message_id;
        std::string source;
        bool mute = false;
    };

    ServerCommunication();
    ~ServerCommunication() override;

    std::string hostIP;
    int32_t port = 3000;
    bool useLocalhost = true;
    // OBS's WebSocket password, set by the connect dialog before an attempt; absent: none is
    // sent (and the 4.x exchange is the plain one). Kept in memory only: never logged, never
    // stored in the preferences, never configured from a screen asset.
    std::optional<std::string> password;

    Event<> ConnectionOpened;
    Event<> ConnectionFailed;
    Event<> ConnectionClosed;
    // Raised with the text of each received message before it is handled (the test console).
    Event<const std::string&> MessageReceived;

    void ConnectToServer();
    void Disconnect();
    bool IsConnected() const { return client_ && client_->IsConnectionOpen(); }
    const std::string& server() const { return server_; }
    const std::optional<std::string>& ErrorDescription() const { return errorDescription_; }

    // IServerCommunication
    OBSStats Stats() const override { return stats_; }
    void SendCommand(int32_t command, const std::optional<std::string>& payload) override;
    void SendCommand(OBSServerCommands command, const std::optional<std::string>& payload) override;

    // Requests. A missing or empty messageId draws a new 16-character identifier.
    void SendRequest(const std::string& message);
    void EchoSimpleMessage(const std::string& message,
                           const std::optional<std::string>& messageId = std::nullopt);
    void EchoComplexMessage(const std::string& message,
                            const std::vector<std::pair<std::string, boost::json::value>>& values,
                            const std::optional<std::string>& messageId = std::nullopt);
    // Sends a record as JSON with its field names as members, every "_" of the text made "-".
    void EchoMessage(const OBSRequest& request);
    void EchoMessage(const OBSRequestMute& request);
    // A bare text has no fields: it is sent as "{}".
    void EchoMessage(const std::string& bareText);

    // Tests: replaces how clients are made (the default dials with WsClient behind an
    // ObsLineClient, which speaks 4.x or 5.x as the server does; see MakeObsClient).
    void SetClientFactory(WsClientFactory factory) { factory_ = std::move(factory); }
    IWsClient* client() const { return client_.get(); }
    ClientReaper& Reaper() { return reaper_; }

    static constexpr std::string_view kIdAlphabet =
        "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

protected:
    void Configure(Fields& fields) override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

    std::string NewMessageID(int length);

private:
    std::string host() const { return useLocalhost ? "localhost" : hostIP; }
    void OnConnectionOpened();
    void OnConnectionClosed();
    void OnConnectionFailed();
    void LetGoOfClient();
    void BuryRetired();
    void HandleMessage(const std::string& msg);
    void RequestAudioMute(const std::optional<std::string>& sourceName);
    void SendMute(const std::optional<std::string>& source, bool mute, std::string_view command);
    void SendText(std::string text);
    void SendRecord(std::string text);

    std::string server_;
    std::unique_ptr<IWsClient> client_;
    std::optional<std::string> errorDescription_;
    OBSStats stats_;
    bool wasConnected_ = false;
    // Renewed with every client: completions of an abandoned attempt find theirs ended.
    Lifetime attempt_;
    // Let go of but maybe still on the stack (a client raising its event); buried at the next
    // late update.
    std::vector<std::unique_ptr<IWsClient>> retired_;
    WsClientFactory factory_;
    ClientReaper reaper_;
};

}  // namespace tally
