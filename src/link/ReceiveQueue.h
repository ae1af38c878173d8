#pragma once
// ReceiveQueue: the messages a client's reader hands to the UI thread (one producer, one
// consumer), and the frame loop's doorbell: with a waker set, every message queued asks for a
// frame, so a reply or an event is handled when it arrives instead of at the next tick, and
// every message taken asks for one more frame, so what reacts to it a frame later runs too.
// Set the waker before the reader starts.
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
    bool try_dequeue(std::string& message) {
        if (!queue_.try_dequeue(message)) return false;
        if (waker_) waker_();
        return true;
    }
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
