#pragma once
// The main-thread dispatcher: work finished on another thread is posted here and runs on the
// UI thread at the start of the next frame, in posting order. Post() is thread-safe; Drain()
// runs on the UI thread only. Work posted while draining runs at the next drain.
//
// It is also the frame loop's alarm clock. Frames run on demand: the host runs one when
// something is due and sleeps otherwise. Due are: posted work, a frame asked for with
// RequestFrame() (any thread: input arrived, a message is waiting, an animation goes on), and
// the wake-up times components asked for with WakeAt() (UI thread; the platform clock's
// seconds: "wake me at T"). The host learns of each new reason through the waker it set, from
// whatever thread gave the reason.
#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace tally {

class Dispatcher {
public:
    Dispatcher() : wake_(std::make_shared<WakeState>()) {}
    ~Dispatcher() {
        std::lock_guard lock(wake_->mutex);
        wake_->host = nullptr;
    }
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    void Post(std::function<void()> work) {
        {
            std::lock_guard lock(mutex_);
            pending_.push_back(std::move(work));
        }
        wake_->Wake();
    }

    // Runs what was posted before the call; returns how many ran.
    std::size_t Drain() {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(mutex_);
            batch.swap(pending_);
        }
        for (auto& work : batch) work();
        return batch.size();
    }

    bool Empty() const {
        std::lock_guard lock(mutex_);
        return pending_.empty();
    }

    // ---- frames on demand ----

    // Any thread: a frame as soon as the frame rate allows.
    void RequestFrame() { wake_->Wake(); }
    // A thread-safe RequestFrame() that stays safe to call after the dispatcher is gone (then
    // it does nothing): for workers that may outlive the UI (a socket's reader).
    std::function<void()> Waker() const {
        return [state = wake_] { state->Wake(); };
    }
    // UI thread: a frame at `time` (seconds of the platform clock) or soon after.
    void WakeAt(double time) { wakeTimes_.insert(time); }

    // The host: called on any thread whenever a new reason for a frame arrives.
    void SetWakeHandler(std::function<void()> handler) {
        std::lock_guard lock(wake_->mutex);
        wake_->host = std::move(handler);
    }
    // The host, UI thread: when the next frame is due. `now` if work or a frame is waiting,
    // else the earliest wake-up time asked for, else infinity (sleep until woken).
    double NextDue(double now) const {
        if (wake_->requested.load(std::memory_order_acquire) || !Empty()) return now;
        return wakeTimes_.empty() ? std::numeric_limits<double>::infinity() : *wakeTimes_.begin();
    }
    // The frame loop, at the start of a frame at `now`: the reasons it serves are used up.
    void BeginFrame(double now) {
        wake_->requested.store(false, std::memory_order_release);
        wakeTimes_.erase(wakeTimes_.begin(), wakeTimes_.upper_bound(now));
    }

private:
    struct WakeState {
        std::mutex mutex;
        std::function<void()> host;
        std::atomic<bool> requested{true};  // the first frame is due at once
        void Wake() {
            // Only the first request since the last frame tells the host: a burst of messages
            // costs one wake-up.
            if (requested.exchange(true, std::memory_order_acq_rel)) return;
            std::lock_guard lock(mutex);
            if (host) host();
        }
    };

    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
    std::shared_ptr<WakeState> wake_;
    std::set<double> wakeTimes_;
};

}  // namespace tally
