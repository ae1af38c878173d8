/*
 * Lets a test drive a WsClient from a single thread. The client reports through a dispatcher whose
 * callbacks run when it is drained, so waiting here means draining repeatedly until a condition
 * holds or the time is up. Connecting and collecting received texts are both built on that one
 * pump.
 */
#pragma once
// A log and a dispatcher for a WsClient, with a pump that plays the UI thread.
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "engine/Dispatcher.h"
#include "link/WsClient.h"
#include "platform/Log.h"
#include "support/Polling.h"

namespace tally::test {

struct ClientFixture {
    MemoryLogSink sink;
    Log log{sink};
    Dispatcher dispatcher;

    std::unique_ptr<WsClient> MakeClient(const std::string& url) {
        return std::make_unique<WsClient>(url, log, dispatcher);
    }

    bool PumpUntil(const std::function<bool()>& done, double seconds = 5.0) {
        if (!RunUntil(
                done, [this] { dispatcher.Drain(); }, seconds))
            return false;
        // Drains once more, so that callbacks queued while the condition was becoming true have
        // run before the test goes on.
        dispatcher.Drain();
        return true;
    }
    // Connects and waits for the outcome; true when ConnectionOpened was raised.
    bool ConnectOpen(WsClient& client) {
        bool opened = false;
        client.ConnectionOpened.Add([&] { opened = true; });
        auto task = client.Connect();
        // The result of the wait is ignored on purpose: after a timeout opened is still false,
        // which is the right answer.
        PumpUntil([&] { return task.IsDone(); });
        return opened;
    }
    std::vector<std::string> Drain(WsClient& client, std::size_t count, double seconds = 5.0) {
        std::vector<std::string> got;
        std::string text;
        PumpUntil(
            [&] {
                while (client.receiveQueue().try_dequeue(text)) got.push_back(text);
                // One pass empties the queue, so more than count texts may come back, and after a
                // timeout fewer.
                return got.size() >= count;
            },
            seconds);
        return got;
    }
    int Logged(std::string_view part) const {
        return sink.Count(LogLevel::Info, part) + sink.Count(LogLevel::Warning, part);
    }
};

}  // namespace tally::test
