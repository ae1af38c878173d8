#pragma once
// ReceiveQueue: the messages a client's reader hands to the UI thread (one producer, one
// consumer), and the frame loop's doorbell: with a waker set, every message queued asks for a
// frame, so a reply or an event is handled when it arrives instead of at the next tick. Taking
// a message asks for nothing more: what handling it changes asks for its own frames (a changed
// picture, a component switched on, an event posted to the bus), so the replies to a poll that
// change nothing cost no frame after the one that took them. Set the waker before the reader
// starts.
#include <cstddef>
#include <functional>
#include <string>
#include <utility>

#include "link/ReaderWriterQueue.h"

namespace tally {

class ReceiveQueue {
public:
    void SetWaker(std::function<void()> waker) { waker_ = std::move(waker); }

    bool enqueue(std::string message) {
        bool queued = queue_.enqueue(std::move(message));
        if (waker_) waker_();
        return queued;
    }
    bool try_dequeue(std::string& message) { return queue_.try_dequeue(message); }
    std::size_t size_approx() const { return queue_.size_approx(); }
    // Asks for a frame without a message (the socket's state changed: a drop is noticed at once).
    void Ring() const {
        if (waker_) waker_();
    }

private:
    moodycamel::ReaderWriterQueue<std::string> queue_;
    std::function<void()> waker_;
};

}  // namespace tally
