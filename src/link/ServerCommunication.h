#pragma once
// ServerCommunication: the OBS session, the one object through which the app talks to OBS.
// It builds "ws://<host>:<port>", makes a new client for each attempt (through a factory, so
// tests can check the URL without dialling), turns the client's outcome into its own three
// events, notices a lost connection, and at each late update hands every received message,
// oldest first, to the response handler, which keeps `stats` current.
//
// Events OBS pushes (either line, see ObsEvents) change `stats` in the same drain, so what the
// screen reads in that frame is already current; the polls still overwrite it. A list change
// asks OBS for the list at the end of the drain (once per drain, however many events came).
// OBS quitting (4.x Exiting, 5.x ExitStarted) raises ObsExiting; OBS then closes the
// connection, which ends as any close does (ConnectionClosed once). An announcement still
// queued when the close is noticed raises ObsExiting just before ConnectionClosed (nothing else
// queued then is handled).
//
// Outcomes: the handshake opens the socket -> ConnectionOpened; the handshake ends without
// error but the socket is not open -> ConnectionClosed; the handshake fails -> ConnectionFailed
// with the error's message in ErrorDescription; a URL that does not parse -> a log line only.
// A connection noticed lost at a late update -> ConnectionClosed, once; when the client ended it
// itself for a reason that makes it a failed attempt (a 4.x OBS that wants a password answered
// "Not Authenticated"), ConnectionFailed follows, with ErrorDescription and ErrorKind set.
// ErrorKind tells a refused or missing password from every other failure.
//
// A client the session replaces (a new ConnectToServer during an attempt or connection) or lets
// go of is detached at once, so its outcome no longer reaches the session, and is closed and
// joined on the reaper's thread. Everything here runs on the UI thread.
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Lifetime.h"
#include "link/ClientReaper.h"
#include "link/IServerCommunication.h"
#include "link/IWsClient.h"
#include "link/ReconnectSchedule.h"

namespace tally {

struct ObsEvent;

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
    // Every current OBS listens on 4455 (its own WebSocket server), older setups on 4444: when
    // the port of an attempt is one of the two and refuses the connection, the other one is
    // tried once on the same address before the attempt counts as failed. If OBS answers
    // there, `port` becomes that port and AnsweredOnOtherPort() says so until the next attempt;
    // if not, the attempt fails with the first port's error, `port` unchanged.
    bool tryOtherUsualPort = true;
    // OBS's WebSocket password, set by the connect dialog before an attempt; absent: none is
    // sent (and the 4.x exchange is the plain one). Kept in memory only: never logged, never
    // stored in the preferences, never configured from a screen asset.
    std::optional<std::string> password;

    Event<> ConnectionOpened;
    Event<> ConnectionFailed;
    Event<> ConnectionClosed;
    // Raised with the text of each received message before it is handled (the test console).
    Event<const std::string&> MessageReceived;
    // Then, as it is handled, with the message parsed when it is a JSON object: a reader of
    // replies takes them from here without parsing each one again.
    Event<const boost::json::object&> ObjectReceived;
    // OBS announced that it is shutting down; its close follows.
    Event<> ObsExiting;

    void ConnectToServer();
    void Disconnect();
    bool IsConnected() const { return client_ && client_->IsConnectionOpen(); }
    const std::string& server() const { return server_; }
    const std::optional<std::string>& ErrorDescription() const { return errorDescription_; }
    // The port OBS answered on for the attempt now open, when it was the other usual port.
    std::optional<int32_t> AnsweredOnOtherPort() const { return answeredOnOtherPort_; }
    // Trying again by itself after a drop the user did not ask for (the preference
    // kReconnectKey is 1; off by default): see ReconnectSchedule. While it waits, the session is
    // closed and ReconnectInSeconds() counts down; a try that fails raises no ConnectionFailed
    // (the next one is scheduled) unless OBS refused the password, which ends the retries.
    static constexpr std::string_view kReconnectKey = "connect.reconnect";
    bool IsReconnecting() const { return reconnect_.Active(); }
    std::optional<int> ReconnectInSeconds() const;
    std::optional<double> ReconnectDueAt() const { return reconnect_.DueAt(); }
    void CancelReconnect();
    static constexpr int32_t kObs4Port = 4444;
    static constexpr int32_t kObs5Port = 4455;
    // The kind of the last failed attempt (Other before any); set with ErrorDescription.
    ConnectionFailure ErrorKind() const { return errorKind_; }

    // IServerCommunication
    OBSStats Stats() const override { return stats_; }
    // The same, without a copy, for a reader on the UI thread that only looks.
    const OBSStats& CurrentStats() const { return stats_; }
    std::uint64_t StatsRevision() const override { return statsRevision_; }
    // Counts the changes OBS's events made to `stats`. A reader that repaints on a tick of its
    // own repaints at once when this moved since it last looked.
    std::uint64_t EventRevision() const { return eventRevision_; }
    void SendCommand(int32_t command, const std::optional<std::string>& payload) override;
    void SendCommand(OBSServerCommands command, const std::optional<std::string>& payload) override;
    void Watch(WatchedState what, std::string_view scene = {}) override;
    void SetSceneItemRender(const std::string& scene, const std::string& source,
                            bool render) override;
    void RequestSceneItems(const std::string& scene) override;
    // Polls what the buttons marked with Watch since the last call, then forgets the marks.
    // The status panel calls it after its four polls.
    void SendWatchedPolls();
    // The requests sent while one lives go to the client together when it ends
    // (IWsClient::SendBatch): a poll nobody waits for at once.
    class [[nodiscard]] RequestBatch {
    public:
        explicit RequestBatch(ServerCommunication& session);
        ~RequestBatch();
        RequestBatch(const RequestBatch&) = delete;
        RequestBatch& operator=(const RequestBatch&) = delete;

    private:
        ServerCommunication& session_;
        bool outermost_;
    };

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
    // ObsProtocolClient, which speaks 4.x or 5.x as the server does; see MakeObsClient).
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
    void Dial();
    bool AutoReconnect() const;
    double Now() const;
    bool TryOtherUsualPort(const WsOutcome& outcome);
    void OnConnectionOpened();
    void OnConnectionClosed();
    void OnConnectionFailed();
    void LetGoOfClient();
    void BuryRetired();
    void HandleMessage(const std::string& msg);
    void ApplyEvent(const ObsEvent& event);
    void AskForChangedLists();
    void ReportExitAnnounced();
    void RequestAudioMute(const std::optional<std::string>& sourceName);
    void SendMute(const std::optional<std::string>& source, bool mute, std::string_view command);
    void SendText(std::string text);
    void SendRecord(std::string text);
    // The studio controls' commands (ServerCommunicationStudio.cpp); false: not one of them.
    bool SendStudioCommand(OBSServerCommands command, const std::optional<std::string>& payload);
    // Whether a button watched `what` since the poll before last: only then do OBS's events
    // about it change `stats` (nothing keeps the rest current, and a scene button must not
    // turn to the preview for a studio mode the grid does not show).
    bool Watching(WatchedState what) const;

    std::string server_;
    std::unique_ptr<IWsClient> client_;
    std::optional<std::string> errorDescription_;
    ConnectionFailure errorKind_ = ConnectionFailure::Other;
    OBSStats stats_;
    bool wasConnected_ = false;
    std::uint64_t eventRevision_ = 0;
    std::uint64_t statsRevision_ = 1;  // every reply and event handled moves it
    bool wantsSceneList_ = false;
    bool wantsSpecialSources_ = false;
    // The port given for this attempt and its error, while the other usual port is being tried.
    std::optional<std::pair<int32_t, std::string>> triedFirst_;
    std::optional<int32_t> answeredOnOtherPort_;
    ReconnectSchedule reconnect_;
    bool userDisconnected_ = false;
    // Renewed with every client: completions of an abandoned attempt find theirs ended.
    Lifetime attempt_;
    // Let go of but maybe still on the stack (a client raising its event); buried at the next
    // late update.
    std::vector<std::unique_ptr<IWsClient>> retired_;
    WsClientFactory factory_;
    // Marked by Watch since the last SendWatchedPolls, and what that one polled.
    uint32_t watched_ = 0;
    uint32_t lastWatched_ = 0;
    std::set<std::string, std::less<>> watchedScenes_;
    // What a RequestBatch collects while one lives, and the connection it is meant for.
    std::optional<std::vector<std::string>> batch_;
    const IWsClient* batchClient_ = nullptr;
    ClientReaper reaper_;
};

}  // namespace tally
