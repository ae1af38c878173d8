// A client destroyed while its send worker has writes in flight (and maybe a close behind
// them) ends: the destructor never
// waits for a write that the stopped io_context will not finish.
#include <gtest/gtest.h>

#include <future>

#include "ObsSimServer.h"
#include "engine/Dispatcher.h"
#include "link/WsClient.h"
#include "platform/Log.h"

namespace tally::test {
namespace {

TEST(ClientEndOfLifeTest, DestroyingAClientWithWritesInFlightEndsEveryTime) {
    obssim::SimOptions options;
    options.port = 0;
    obssim::ObsSimServer sim(options);
    sim.Start();
    MemoryLogSink sink{false};
    Log log{sink};
    Dispatcher dispatcher;
    const std::string request = R"({"request-type":"GetSceneList","message-id":"slist"})";
    for (int i = 0; i < 300; ++i) {
        auto client = std::make_unique<WsClient>(sim.Url(), log, dispatcher);
        client->Connect();
        while (client->IsConnecting()) std::this_thread::yield();
        for (int k = 0; k < 1 + i % 40; ++k) client->Send(request);
        // A close right behind the writes: Beast holds a write back until the close is done.
        if (i % 2 == 0) {
            client->Disconnect();
            while (client->State() == SocketState::Closing) std::this_thread::yield();
        }
        auto done =
            std::async(std::launch::async, [c = std::move(client)]() mutable { c.reset(); });
        ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready)
            << "cycle " << i;
        dispatcher.Drain();
    }
}

}  // namespace
}  // namespace tally::test
