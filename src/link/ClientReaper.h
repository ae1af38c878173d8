#pragma once
// ClientReaper: destroys clients that their owner has let go of, on a thread of its own, so
// the UI thread never waits for a close handshake or a join. The thread starts with the first
// client buried; the destructor finishes what is left and joins it.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "link/IWsClient.h"

namespace tally {

class ClientReaper {
public:
    ClientReaper() = default;
    ~ClientReaper();
    ClientReaper(const ClientReaper&) = delete;
    ClientReaper& operator=(const ClientReaper&) = delete;

    // UI thread. Detaches the client and hands it to the reaper's thread.
    void Bury(std::unique_ptr<IWsClient> client);
    // Blocks until every client buried so far is destroyed (tests, shutdown).
    void WaitIdle();

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::unique_ptr<IWsClient>> pending_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace tally
