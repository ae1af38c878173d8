#pragma once
// The main-thread dispatcher: work finished on another thread is posted here and runs on the
// UI thread at the start of the next frame, in posting order. Post() is thread-safe; Drain()
// runs on the UI thread only. Work posted while draining runs at the next drain.
#include <functional>
#include <mutex>
#include <vector>

namespace tally {

class Dispatcher {
public:
    void Post(std::function<void()> work) {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(work));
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

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
};

}  // namespace tally
