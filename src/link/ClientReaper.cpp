/*
 * Passes clients through a mutex-guarded queue to one worker thread, which destroys them in the
 * order they were buried.
 */
#include "link/ClientReaper.h"

namespace tally {

ClientReaper::~ClientReaper() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void ClientReaper::Bury(std::unique_ptr<IWsClient> client) {
    if (!client) return;
    client->Detach();
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(client));
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
}

void ClientReaper::WaitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return pending_.empty() && !busy_; });
}

void ClientReaper::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // A stop request does not end the loop while clients are still queued; they are destroyed
        // first.
        wake_.wait(lock, [this] { return stop_ || !pending_.empty(); });
        if (pending_.empty()) return;  // stopping, nothing left
        auto client = std::move(pending_.front());
        pending_.pop_front();
        busy_ = true;
        // Destroying a client may take long, so the lock is released for Bury, while busy_ keeps
        // WaitIdle waiting for the client already taken off the queue.
        lock.unlock();
        client.reset();
        lock.lock();
        busy_ = false;
        if (pending_.empty()) idle_.notify_all();
    }
}

}  // namespace tally
