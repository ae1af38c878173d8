#pragma once
// The main-thread dispatcher: work finished on another thread is posted here and runs on the
// UI thread at the start of the next frame, in posting order. Post() is thread-safe; Drain()
// runs on the UI thread only. Work posted while draining runs at the next drain. Work that
// throws ends there, like a component's hook: the exception is logged as a warning and the
// rest of the batch still runs.
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Log.h"

namespace tally {

class Dispatcher {
public:
    void Post(std::function<void()> work) {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(work));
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

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
};

}  // namespace tally
