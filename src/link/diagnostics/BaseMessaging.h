#pragma once
// A base for helpers that talk to OBS through the session; nothing derives from it yet.
namespace tally {

class ServerCommunication;

class BaseMessaging {
public:
    explicit BaseMessaging(ServerCommunication& client) : client(&client) {}
    virtual ~BaseMessaging() = default;

protected:
    ServerCommunication* client;
};

}  // namespace tally
