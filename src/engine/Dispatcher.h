#pragma once
// The main-thread dispatcher: work finished on another thread is posted here and runs on the
// UI thread at the start of the next frame, in posting order. Post() is thread-safe; Drain()
// runs on the UI thread only. Work posted while draining runs at the next drain. Work that
// throws ends there, like a component's hook: the exception is logged as a warning and the
// rest of the batch still runs.
//
// It is also the frame loop's alarm clock. Frames run on demand: the host runs one when
// something is due and sleeps otherwise. Due are: posted work, a frame asked for with
// RequestFrame() (any thread: input arrived, a message is waiting, an animation goes on), and
// the wake-up times components asked for with WakeAt() (UI thread; the platform clock's
// seconds: "wake me at T"). The host learns of each new reason through the waker it set, from
// whatever thread gave the reason.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/Log.h"

namespace tally {

class Dispatcher {
public:
    Dispatcher() : wake_(std::make_shared<WakeState>()) {}
    ~Dispatcher() {
        std::lock_guard lock(wake_->mutex);
        wake_->host = nullptr;
        wake_->gone = true;
    }
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    void Post(std::function<void()> work) {
        {
            std::lock_guard lock(mutex_);
            pending_.push_back(std::move(work));
        }
        RequestFrame();
    }

    // Runs what was posted before the call; returns how many ran. An exception is logged to
    // `log` (when given) and ends only the work that threw it.
    std::size_t Drain(Log* log = nullptr) {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(mutex_);
            batch.swap(pending_);
        }
        for (auto& work : batch) {
            try {
                work();
            } catch (const std::exception& ex) {
                if (log) log->Warning(std::string("Exception in posted work: ") + ex.what());
            } catch (...) {
                if (log) log->Warning("Exception in posted work");
            }
        }
        return batch.size();
    }

    bool Empty() const {
        std::lock_guard lock(mutex_);
        return pending_.empty();
    }

    // ---- frames on demand ----

    // A frame as soon as the frame rate allows. From another thread, or from the UI thread
    // between frames (input arrived), the frame is due at once; asked for during a frame (one
    // more frame, an animation's next step, work posted by a frame), it is due one frame
    // interval after the frame that asked.
    void RequestFrame() {
        if (InFrameOnUiThread())
            followUp_ = true;
        else
            wake_->Wake();
    }
    // A thread-safe RequestFrame() that stays safe to call after the dispatcher is gone (then
    // it does nothing): for workers that may outlive the UI (a socket's reader).
    std::function<void()> Waker() const {
        return [this, state = wake_] {
            std::lock_guard lock(state->mutex);
            if (state->gone) return;  // `this` is no more
            if (InFrameOnUiThread())
                followUp_ = true;
            else
                state->Wake(lock);
        };
    }
    // Whether the caller is the UI thread inside a frame (between BeginFrame and EndFrame).
    bool InFrame() const { return InFrameOnUiThread(); }
    // UI thread: a frame at `time` (seconds of the platform clock) or soon after.
    void WakeAt(double time) { wakeTimes_.insert(time); }

    // The host: called on any thread whenever a reason for a frame due at once arrives.
    void SetWakeHandler(std::function<void()> handler) {
        std::lock_guard lock(wake_->mutex);
        wake_->host = std::move(handler);
    }
    // The host, UI thread: when the next frame is due, given the time of the last frame's
    // start and the shortest interval between frames: now when something arrived from outside;
    // one interval after the last frame when a frame asked for another; the earliest wake-up
    // time asked for (not before that interval either); else infinity (sleep until woken).
    double NextDue(double now, double lastFrame, double interval) const {
        if (wake_->requested.load(std::memory_order_acquire)) return now;
        double next = lastFrame + interval;
        if (followUp_ || !Empty()) return std::max(now, next);
        if (wakeTimes_.empty()) return std::numeric_limits<double>::infinity();
        return std::max(*wakeTimes_.begin(), next);
    }
    // The frame loop, around a frame that starts at `now`: the reasons it serves are used up.
    void BeginFrame(double now) {
        uiThread_.store(std::this_thread::get_id(), std::memory_order_relaxed);
        inFrame_.store(true, std::memory_order_release);
        wake_->requested.store(false, std::memory_order_release);
        followUp_ = false;
        wakeTimes_.erase(wakeTimes_.begin(), wakeTimes_.upper_bound(now));
    }
    void EndFrame() { inFrame_.store(false, std::memory_order_release); }

    // ---- a look before sleeping ----

    // Any thread: another thread's answer is likely within `window` from now (the reply to a
    // request just sent, from a server that answers that quickly), so the host may look for it
    // that long before it sleeps: a wake-up after a sleep costs more than such a round trip.
    void ExpectSoon(std::chrono::steady_clock::duration window) {
        const auto until = (std::chrono::steady_clock::now() + window).time_since_epoch().count();
        auto current = expectedUntil_.load(std::memory_order_relaxed);
        while (current < until &&
               !expectedUntil_.compare_exchange_weak(current, until, std::memory_order_relaxed)) {
        }
    }
    // The host, UI thread, about to sleep: while an answer is expected and nothing is due,
    // looks for it (yielding the core to whoever waits for it); true when a frame became due.
    // The expectation is used up either way.
    bool LookBeforeSleeping() {
        const auto until = expectedUntil_.load(std::memory_order_relaxed);
        if (until == 0) return false;
        bool woken = false;
        while (!(woken = wake_->requested.load(std::memory_order_acquire)) &&
               std::chrono::steady_clock::now().time_since_epoch().count() < until)
            std::this_thread::yield();
        auto expected = until;  // a later expectation, set meanwhile, stays
        expectedUntil_.compare_exchange_strong(expected, 0, std::memory_order_relaxed);
        return woken;
    }

private:
    struct WakeState {
        std::mutex mutex;
        std::function<void()> host;
        bool gone = false;                  // the dispatcher was destroyed
        std::atomic<bool> requested{true};  // the first frame is due at once
        void Wake() {
            std::lock_guard lock(mutex);
            Wake(lock);
        }
        void Wake(std::lock_guard<std::mutex>&) {
            // Only the first request since the last frame tells the host: a burst of messages
            // costs one wake-up.
            if (requested.exchange(true, std::memory_order_acq_rel)) return;
            if (host) host();
        }
    };
    bool InFrameOnUiThread() const {
        return inFrame_.load(std::memory_order_acquire) &&
               std::this_thread::get_id() == uiThread_.load(std::memory_order_relaxed);
    }

    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
    std::shared_ptr<WakeState> wake_;
    std::set<double> wakeTimes_;
    std::atomic<bool> inFrame_{false};
    std::atomic<std::thread::id> uiThread_;  // read by any thread that asks for a frame
    mutable bool followUp_ = false;          // UI thread only
    // Until when an answer is expected (steady clock ticks); 0: none.
    std::atomic<std::chrono::steady_clock::rep> expectedUntil_{0};
};

}  // namespace tally
