#pragma once
// A client that never dials: the test decides how the handshake ends and what arrives, and
// reads what the session sent. UI thread only, like the session.
#include <string>
#include <vector>

#include "engine/Lifetime.h"
#include "link/IWsClient.h"
#include "link/ServerUri.h"

namespace tally::test {

class FakeWsClient : public IWsClient {
public:
    FakeWsClient(Dispatcher& dispatcher, std::string address)
        : url(std::move(address)), dispatcher_(&dispatcher) {
        ServerUri::Parse(this->url);  // fails as the real client does
    }

    UiPromise<WsOutcome> Connect() override {
        connectTask_ = UiPromise<WsOutcome>::Make(*dispatcher_);
        state = SocketState::Connecting;
        connectTask_->Then([this, alive = life_.Watch()](const WsOutcome& outcome) {
            if (!alive || outcome.Failed()) return;
            if (state == SocketState::Open)
                ConnectionOpened.Raise();
            else
                ConnectionFailed.Raise();
        });
        return *connectTask_;
    }
    UiPromise<WsOutcome> Disconnect() override {
        ++disconnects;
        state = SocketState::Closing;
        auto task = UiPromise<WsOutcome>::Make(*dispatcher_);
        task.Complete({});
        return task;
    }
    bool IsConnecting() const override { return state == SocketState::Connecting; }
    bool IsConnectionOpen() const override { return state == SocketState::Open; }
    void Send(std::string message) override { sent.push_back(std::move(message)); }
    void SendBatch(std::vector<std::string> messages) override {
        batches.push_back(messages.size());
        for (auto& message : messages) Send(std::move(message));
    }
    ReceiveQueue& receiveQueue() override { return queue_; }
    void Detach() override {
        life_.End();
        detached = true;
        ConnectionOpened.Clear();
        ConnectionFailed.Clear();
    }

    // The handshake ends: open, not open, or with an error. Delivered at the next frame.
    void Open() { Finish(SocketState::Open, {}); }
    void EndNotOpen() { Finish(SocketState::Closed, {}); }
    void Fail(std::string error) { Finish(SocketState::Aborted, WsOutcome{std::move(error)}); }
    void Receive(std::string text) { queue_.enqueue(std::move(text)); }

    std::string url;
    SocketState state = SocketState::None;
    std::vector<std::string> sent;
    std::vector<std::size_t> batches;  // the size of each SendBatch, in order
    int disconnects = 0;
    bool detached = false;

private:
    void Finish(SocketState end, WsOutcome outcome) {
        state = end;
        connectTask_->Complete(std::move(outcome));
    }
    Dispatcher* dispatcher_;
    std::optional<UiPromise<WsOutcome>> connectTask_;
    ReceiveQueue queue_;
    Lifetime life_;
};

}  // namespace tally::test
