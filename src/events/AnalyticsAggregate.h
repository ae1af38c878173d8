#pragma once
// AnalyticsAggregate: turns the OBS session's connection events into bus events. From its
// first frame (Start) it relays each ConnectionOpened as "ConnectionOpened" and each
// ConnectionClosed as "ConnectionClosed", with no payload; ConnectionFailed is not relayed.
// Screen field: "serverCommunication": path of the element with the ServerCommunication.
// UI thread only.
#include <memory>

#include "engine/Component.h"
#include "engine/Event.h"
#include "events/IEventSender.h"

namespace tally {

class ServerCommunication;

class AnalyticsAggregate : public Component, public EventSender {
    TALLY_COMPONENT(AnalyticsAggregate)
public:
    // For screens built in code; set before the first frame.
    void SetServerCommunication(ServerCommunication* session) { serverCommunication_ = session; }

    void ServerCommunication_ConnectionOpened() { Post("ConnectionOpened"); }
    void ServerCommunication_ConnectionClosed() { Post("ConnectionClosed"); }

protected:
    void Configure(Fields& fields) override;
    void Start() override;

private:
    ServerCommunication* serverCommunication_ = nullptr;
    // Whichever of the session and the aggregate goes first, nothing dangles.
    Subscription opened_;
    Subscription closed_;
};

}  // namespace tally
