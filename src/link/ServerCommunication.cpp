#include "link/ServerCommunication.h"

#include <boost/asio/ip/address_v6.hpp>
#include <boost/json/parse.hpp>

#include "engine/Fields.h"
#include "link/OBSResponseHandler.h"
#include "link/ObsEvents.h"
#include "link/ObsProtocolClient.h"
#include "link/ServerUri.h"
#include "link/WsClient.h"
#include "platform/Platform.h"

namespace tally {

ServerCommunication::ServerCommunication() {
    RegisterAction("ConnectToServer", [this] { ConnectToServer(); });
    RegisterAction("Disconnect", [this] { Disconnect(); });
}

ServerCommunication::~ServerCommunication() {
    // The token ends first, so a completion that arrives during teardown finds its attempt over
    // and does not touch this object.
    attempt_.End();
    if (client_) {
        client_->Detach();
        retired_.push_back(std::move(client_));
    }
    BuryRetired();
}

void ServerCommunication::Configure(Fields& fields) {
    hostIP = fields.String("hostIP", hostIP);
    port = fields.Int("port", port);
    useLocalhost = fields.Bool("useLocalhost", useLocalhost);
}

void ServerCommunication::ConnectToServer() {
    // A manual connect starts clean: an old schedule must not dial a second time, and an empty
    // triedFirst_ allows this attempt its own try of the other port. A running client is not
    // dropped here but in Dial, once its replacement exists.
    reconnect_.Stop();
    userDisconnected_ = false;
    triedFirst_.reset();
    answeredOnOtherPort_.reset();
    Dial();
}

void ServerCommunication::Dial() {
    // An IPv6 address goes into a URL in brackets ("::1" -> "[::1]"); everything else as typed.
    std::string urlHost = host();
    boost::system::error_code notIpv6;
    // front() is reached only after a colon was found, so the host cannot be empty there.
    if (urlHost.find(':') != std::string::npos && urlHost.front() != '[') {
        boost::asio::ip::make_address_v6(urlHost, notIpv6);
        if (!notIpv6) urlHost = "[" + urlHost + "]";
    }
    const std::string typedHost = urlHost;
    server_ = "ws://" + typedHost + ":" + std::to_string(port);
    std::unique_ptr<IWsClient> fresh;
    try {
        // A host holding "/", "@" or ":" would parse as some other address: refuse that too.
        ServerUri uri = ServerUri::Parse(server_);
        if (uri.encodedHost != typedHost || uri.port != port || uri.target != "/")
            throw UrlParseError("Invalid URL '" + server_ +
                                "': the host or port is not the one given");
        fresh = factory_ ? factory_(server_)
                         : MakeObsClient(server_, password, GetLog(), GetDispatcher(),
                                         GetPlatform().clock);
    } catch (const std::exception& e) {
        GetLog().Warning(e.what());
        // client_ is still untouched here, so an address that does not parse leaves a running
        // connection alone.
        return;
    }
    if (!fresh) return;
    if (client_) LetGoOfClient();
    client_ = std::move(fresh);
    // Renewed after the old client is let go, so the token taken next belongs to the new client
    // alone.
    attempt_.Renew();
    Lifetime::Token attempt = attempt_.Watch();
    client_->ConnectionOpened.Add([this] { OnConnectionOpened(); });
    client_->ConnectionFailed.Add([this] { OnConnectionClosed(); });
    client_->Connect().Then([this, attempt](const WsOutcome& outcome) {
        // The token is tested before any member is used: this may run after the session has let go
        // of the client or has been destroyed.
        if (!attempt || !outcome.Failed()) return;
        if (TryOtherUsualPort(outcome)) return;
        errorDescription_ = *outcome.error;
        errorKind_ = outcome.failure;
        // Both ports failed. With 4455 given and 4444 tried second, port goes back to 4455 and the
        // error shown is the one from 4455.
        if (triedFirst_) {
            port = triedFirst_->first;
            errorDescription_ = triedFirst_->second;
            errorKind_ = ConnectionFailure::Other;
            triedFirst_.reset();
        }
        // A failed automatic try is only logged and scheduled again while its kind is Other. Any
        // other kind ends the schedule and is reported like a manual failure.
        if (reconnect_.Trying()) {
            if (errorKind_ == ConnectionFailure::Other) {
                reconnect_.Failed(Now());
                GetLog().Info("Reconnecting failed: " + *errorDescription_);
                LetGoOfClient();
                return;
            }
            reconnect_.Stop();
        }
        OnConnectionFailed();
    });
}

bool ServerCommunication::TryOtherUsualPort(const WsOutcome& outcome) {
    // Only a refused connection qualifies, and a set triedFirst_ means the second port is already
    // in use, which keeps two closed ports from dialling each other forever.
    if (!tryOtherUsualPort || !outcome.refused || triedFirst_) return false;
    // 4444 gives 4455, 4455 gives 4444, and a port such as 3000 gives 0, meaning there is no other
    // port to try.
    int32_t other = port == kObs4Port ? kObs5Port : port == kObs5Port ? kObs4Port : 0;
    if (!other) return false;
    GetLog().Info("Nothing answered on port " + std::to_string(port) + "; trying " +
                  std::to_string(other));
    // Stored before port is overwritten and before Dial, which lets go of the client that reported
    // this outcome.
    triedFirst_.emplace(port, *outcome.error);
    port = other;
    Dial();
    return true;
}

bool ServerCommunication::AutoReconnect() const {
    // Read at each drop, so a changed preference counts from the next one.
    return GetPlatform().preferences.GetInt(kReconnectKey, 0) == 1;
}

double ServerCommunication::Now() const {
    return GetPlatform().clock.RealtimeSinceStartup();
}

std::optional<int> ServerCommunication::ReconnectInSeconds() const {
    return reconnect_.SecondsLeft(Now());
}

void ServerCommunication::CancelReconnect() {
    if (!reconnect_.Active()) return;
    GetLog().Info("Reconnecting cancelled");
    reconnect_.Stop();
    // A try may be in mid-handshake; without this it could still open after the user cancelled.
    if (client_ && !IsConnected()) LetGoOfClient();
}

void ServerCommunication::Disconnect() {
    // Set even when nothing is connected, and cleared only by ConnectToServer, so a close noticed
    // later does not start the schedule.
    userDisconnected_ = true;
    reconnect_.Stop();
    if (!IsConnected()) return;
    Lifetime::Token attempt = attempt_.Watch();
    // The log is captured by pointer so that the callback needs no access to this object.
    Log* log = &GetLog();
    client_->Disconnect().Then([attempt, log](const WsOutcome& outcome) {
        if (attempt && outcome.Failed()) log->Warning("Disconnect failed: " + *outcome.error);
    });
}

void ServerCommunication::OnConnectionOpened() {
    wasConnected_ = true;
    reconnect_.Stop();
    if (triedFirst_) {
        answeredOnOtherPort_ = port;
        GetLog().Info("OBS answered on " + std::to_string(port));
        triedFirst_.reset();
    }
    ConnectionOpened.Raise();
}

void ServerCommunication::OnConnectionClosed() {
    // Must come before LetGoOfClient, which clears wasConnected_ and gives up the client whose
    // queue is read.
    if (wasConnected_ && client_) ReportExitAnnounced();
    IWsClient* current = client_.get();
    if (wasConnected_ && !userDisconnected_ && AutoReconnect()) {
        GetLog().Info("The connection dropped; reconnecting");
        // Started before ConnectionClosed is raised, so its handlers already see IsReconnecting()
        // as true.
        reconnect_.Start(Now());
    } else if (!wasConnected_ && reconnect_.Trying()) {
        // A try whose handshake ended without opening (its failure may follow, or not).
        reconnect_.Failed(Now());
    }
    ConnectionClosed.Raise();
    // A handler may have started a new attempt; that one stays.
    if (client_.get() == current) LetGoOfClient();
}

void ServerCommunication::OnConnectionFailed() {
    IWsClient* current = client_.get();
    ConnectionFailed.Raise();
    if (client_.get() == current) LetGoOfClient();
}

void ServerCommunication::LetGoOfClient() {
    attempt_.End();
    wasConnected_ = false;
    // A list wanted on the old connection must not be requested on the next one.
    wantsSceneList_ = wantsSpecialSources_ = false;
    if (!client_) return;
    client_->Detach();
    retired_.push_back(std::move(client_));
}

void ServerCommunication::BuryRetired() {
    for (auto& c : retired_) reaper_.Bury(std::move(c));
    retired_.clear();
}

// An inactive session gets no late update: clients it let go of are not kept waiting for one.
void ServerCommunication::OnDisable() {
    BuryRetired();
}

void ServerCommunication::OnDestroy() {
    if (client_) LetGoOfClient();
    BuryRetired();
}

void ServerCommunication::LateUpdate() {
    if (!retired_.empty()) BuryRetired();
    if (reconnect_.Due(Now())) {
        reconnect_.Begin();
        triedFirst_.reset();
        Dial();
    }
    // The frame loop sleeps until something is due: the next try is.
    if (auto due = reconnect_.DueAt()) GetDispatcher().WakeAt(*due);
    if (!client_) return;
    if (wasConnected_ && !client_->IsConnectionOpen()) {
        std::optional<WsOutcome> failure = client_->FailureAfterOpen();
        OnConnectionClosed();
        // The connect dialog is back; the error dialog says why, unless a handler of the close
        // already started another attempt.
        if (failure && failure->Failed() && !client_) {
            errorDescription_ = *failure->error;
            errorKind_ = failure->failure;
            ConnectionFailed.Raise();
        }
        return;
    }
    // What the messages ask for next (the mute state of the sources a reply named, a changed
    // list) goes out together, as the poll did.
    RequestBatch followUps(*this);
    std::string message;
    // Re-read client_ each time: a handler may replace or drop it.
    while (client_ && client_->receiveQueue().try_dequeue(message)) {
        MessageReceived.Raise(message);
        try {
            HandleMessage(message);
        } catch (const std::exception& e) {
            GetLog().Warning(e.what());
            break;
        }
    }
    AskForChangedLists();
}

void ServerCommunication::HandleMessage(const std::string& msg) {
    boost::json::error_code ec;
    boost::json::value parsed = boost::json::parse(msg, ec);
    if (ec) throw InvalidJsonError();
    if (!parsed.is_object()) return;
    const auto& message = parsed.get_object();
    ObjectReceived.Raise(message);
    if (auto event = ObsEvents::Read(message)) return ApplyEvent(*event);
    ++statsRevision_;  // before the handler: one that throws may have changed some
    OBSResponseHandler::Handle(
        message, stats_, [this](const std::optional<std::string>& name) { RequestAudioMute(name); },
        &GetLog());
}

void ServerCommunication::ApplyEvent(const ObsEvent& event) {
    if (auto what = ObsEvents::WatchedBy(event.kind); what && !Watching(*what)) return;
    ++statsRevision_;
    const ObsEventEffect effect = ObsEvents::Apply(event, stats_);
    if (effect.changed) ++eventRevision_;
    wantsSceneList_ = wantsSceneList_ || effect.wantsSceneList;
    wantsSpecialSources_ = wantsSpecialSources_ || effect.wantsSpecialSources;
    if (!effect.exiting) return;
    // OBS closes the connection itself right after (1001 "Server stopping"); closing from here
    // as well would only race its close frame.
    GetLog().Info("OBS is shutting down");
    ObsExiting.Raise();
}

// OBS closes right after it announces its exit, so the announcement is usually still queued
// when the close is noticed. What is queued then is dropped unhandled, but the reason for the
// close is still reported.
void ServerCommunication::ReportExitAnnounced() {
    std::string message;
    while (client_->receiveQueue().try_dequeue(message)) {
        boost::json::error_code ec;
        boost::json::value parsed = boost::json::parse(message, ec);
        if (ec || !parsed.is_object()) continue;
        auto event = ObsEvents::Read(parsed.get_object());
        if (!event || event->kind != ObsEvent::Kind::Exiting) continue;
        GetLog().Info("OBS is shutting down");
        ObsExiting.Raise();
        // Stops at the first announcement, so ObsExiting is raised once, and client_ is not read
        // again after handlers have run.
        return;
    }
}

void ServerCommunication::AskForChangedLists() {
    // Both flags are cleared before the connection check, so without a connection the wishes are
    // dropped, not saved up.
    const bool scenes = std::exchange(wantsSceneList_, false);
    const bool sources = std::exchange(wantsSpecialSources_, false);
    if (!IsConnected()) return;
    if (scenes) SendCommand(OBSServerCommands::GetSceneList, std::string());
    if (sources) SendCommand(OBSServerCommands::GetSpecialSources, std::string());
}

}  // namespace tally
