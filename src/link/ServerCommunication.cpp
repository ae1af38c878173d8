#include "link/ServerCommunication.h"

#include <boost/asio/ip/address_v6.hpp>

#include "engine/Fields.h"
#include "link/OBSResponseHandler.h"
#include "link/ObsLineClient.h"
#include "link/ServerUri.h"
#include "link/WsClient.h"
#include "platform/Platform.h"

namespace tally {

ServerCommunication::ServerCommunication() {
    RegisterAction("ConnectToServer", [this] { ConnectToServer(); });
    RegisterAction("Disconnect", [this] { Disconnect(); });
}

ServerCommunication::~ServerCommunication() {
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
    // An IPv6 address goes into a URL in brackets ("::1" -> "[::1]"); everything else as typed.
    std::string urlHost = host();
    boost::system::error_code notIpv6;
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
        return;
    }
    if (!fresh) return;
    if (client_) LetGoOfClient();
    client_ = std::move(fresh);
    attempt_.Renew();
    Lifetime::Token attempt = attempt_.Watch();
    client_->ConnectionOpened.Add([this] { OnConnectionOpened(); });
    client_->ConnectionFailed.Add([this] { OnConnectionClosed(); });
    client_->Connect().Then([this, attempt](const WsOutcome& outcome) {
        if (!attempt || !outcome.Failed()) return;
        errorDescription_ = *outcome.error;
        OnConnectionFailed();
    });
}

void ServerCommunication::Disconnect() {
    if (!IsConnected()) return;
    Lifetime::Token attempt = attempt_.Watch();
    Log* log = &GetLog();
    client_->Disconnect().Then([attempt, log](const WsOutcome& outcome) {
        if (attempt && outcome.Failed()) log->Warning("Disconnect failed: " + *outcome.error);
    });
}

void ServerCommunication::OnConnectionOpened() {
    wasConnected_ = true;
    ConnectionOpened.Raise();
}

void ServerCommunication::OnConnectionClosed() {
    IWsClient* current = client_.get();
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
    if (!client_) return;
    if (wasConnected_ && !client_->IsConnectionOpen()) {
        OnConnectionClosed();
        return;
    }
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
}

void ServerCommunication::HandleMessage(const std::string& msg) {
    OBSResponseHandler::Handle(
        msg, stats_, [this](const std::optional<std::string>& name) { RequestAudioMute(name); });
}

}  // namespace tally
