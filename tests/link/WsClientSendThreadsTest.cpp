// Send from several threads at once: a message is written from the caller's thread when the
// socket is idle and posted to the worker otherwise, and either way the bytes on the wire, the
// order and the queue's count must come out as if every message had gone through one queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "ClientFixture.h"
#include "TestWsServer.h"
#include "link/WsClient.h"

namespace tally::test {
namespace {

using Ws = TestWsServer::Ws;

class WsClientSendThreadsTest : public ::testing::Test, public ClientFixture {
protected:
    std::unique_ptr<WsClient> MakeRoomyClient(const std::string& url) {
        WsClientOptions options;
        options.maxQueuedMessages = 100000;
        options.maxQueuedBytes = 256u << 20;
        return std::make_unique<WsClient>(url, log, dispatcher, options);
    }
    // Runs `send(thread, i)` for i in [0, count) on each of `threads` threads, started together.
    static void SendFromThreads(int threads, int count, const std::function<void(int, int)>& send) {
        std::promise<void> go;
        std::shared_future<void> start = go.get_future().share();
        std::vector<std::thread> senders;
        for (int t = 0; t < threads; ++t)
            senders.emplace_back([&, t] {
                start.wait();
                for (int i = 0; i < count; ++i) send(t, i);
            });
        go.set_value();
        for (auto& s : senders) s.join();
    }
};

// The server echoes every message, so the worker is busy with replies while the threads send:
// some messages find the socket idle and go out from their thread, others find a step running
// and are posted behind it. A message written from its thread ahead of one the same thread
// posted earlier would break that thread's order.
TEST_F(WsClientSendThreadsTest, MessagesFromTwoThreadsArriveWholeAndInEachThreadsOrder) {
    constexpr int kThreads = 2, kEach = 2000;
    std::promise<std::vector<std::string>> received;
    TestWsServer server([&](Ws& ws) {
        std::vector<std::string> got;
        while (got.size() < kThreads * kEach) {
            std::string text = TestWsServer::ReadText(ws);
            if (!ws.got_text()) text = "binary:" + text;
            got.push_back(text);
            TestWsServer::WriteText(ws, text);
        }
        received.set_value(got);
        TestWsServer::ReadUntilClosed(ws);
    });
    auto client = MakeRoomyClient(server.Url());
    ASSERT_TRUE(ConnectOpen(*client));
    std::atomic<bool> sending{true};
    std::size_t echoes = 0;
    std::thread reader([&] {  // plays the UI thread draining replies meanwhile
        std::string text;
        while (sending || echoes < kThreads * kEach) {
            if (client->receiveQueue().try_dequeue(text))
                ++echoes;
            else
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            if (!client->IsConnectionOpen()) break;
        }
    });
    SendFromThreads(kThreads, kEach, [&](int t, int i) {
        client->Send(std::string(1, static_cast<char>('a' + t)) + std::to_string(i) + ":" +
                     std::string(static_cast<std::size_t>(i % 300), 'x'));
    });
    sending = false;
    auto future = received.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    reader.join();
    EXPECT_EQ(echoes, static_cast<std::size_t>(kThreads * kEach));
    auto got = future.get();
    std::vector<int> next(kThreads, 0);
    for (const auto& text : got) {
        const int t = text[0] - 'a';
        ASSERT_TRUE(t >= 0 && t < kThreads) << text.substr(0, 40);
        const int i = next[t]++;
        ASSERT_EQ(text, std::string(1, text[0]) + std::to_string(i) + ":" +
                            std::string(static_cast<std::size_t>(i % 300), 'x'))
            << "thread " << t << " message " << i;
    }
    EXPECT_EQ(next, std::vector<int>(kThreads, kEach));
    EXPECT_EQ(client->QueuedMessages(), 0u);
    EXPECT_EQ(client->QueuedBytes(), 0u);
    EXPECT_EQ(sink.Count(LogLevel::Warning, ""), 0);
}

// The peer resets the connection while two threads keep sending large messages, so writes are
// under way, queued and racing to start when the drop is noticed. Every message counted in must
// be counted out (written or dropped), the failure is logged once, and nothing is left running.
TEST_F(WsClientSendThreadsTest, SendsRacingADropAreAllCountedOutAndFailOnce) {
    TestWsServer server([](Ws& ws) {
        for (int i = 0; i < 20; ++i) TestWsServer::ReadText(ws);
        TestWsServer::Drop(ws);
    });
    auto client = MakeRoomyClient(server.Url());
    ASSERT_TRUE(ConnectOpen(*client));
    const std::string big(8192, 'm');
    SendFromThreads(2, 1500, [&](int, int) { client->Send(big); });
    ASSERT_TRUE(PumpUntil([&] { return client->State() == SocketState::Aborted; }, 20));
    client->Send("after the drop");
    ASSERT_TRUE(
        PumpUntil([&] { return client->QueuedMessages() == 0 && client->QueuedBytes() == 0; }, 20));
    ASSERT_TRUE(PumpUntil([&] { return Logged("WebSocket send failed") > 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Logged("WebSocket send failed"), 1);
    EXPECT_EQ(client->State(), SocketState::Aborted);
}

// Disconnect turns the state to Closing at once: a message sent after it is not written from
// the caller's thread ahead of the close frame, it is refused behind the close. The close still
// goes out when the message before it is long and still being written as the refusal comes.
TEST_F(WsClientSendThreadsTest, AMessageSentAfterDisconnectNeverGoesOutBeforeTheClose) {
    for (const std::string& before : {std::string("before"), std::string(4 << 20, 'b')}) {
        SCOPED_TRACE(before.size());
        std::promise<std::pair<std::vector<std::string>, int>> result;
        TestWsServer server([&](Ws& ws) {
            std::vector<std::string> got;
            boost::beast::flat_buffer buffer;
            boost::system::error_code ec;
            for (;;) {
                ws.read(buffer, ec);
                if (ec) break;
                got.push_back(boost::beast::buffers_to_string(buffer.data()));
                buffer.clear();
            }
            result.set_value(
                {got, ec == boost::beast::websocket::error::closed ? ws.reason().code : -1});
        });
        const std::size_t warnings = sink.Count(LogLevel::Warning, "WebSocket send failed");
        auto client = MakeRoomyClient(server.Url());
        ASSERT_TRUE(ConnectOpen(*client));
        client->Send(before);
        auto task = client->Disconnect();
        client->Send("after");
        ASSERT_TRUE(PumpUntil([&] { return task.IsDone(); }));
        auto future = result.get_future();
        ASSERT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        auto [got, code] = future.get();
        EXPECT_EQ(got, std::vector<std::string>{before});
        EXPECT_EQ(code, 1000);
        EXPECT_EQ(sink.Count(LogLevel::Warning, "WebSocket send failed"), warnings + 1);
    }
}

// A poll's batch goes to the worker in one post and is written corked, while single messages
// from the same thread may go out inline between batches; the server echoes, so the worker is
// busy with replies as well. Every message arrives whole and in the order it was sent, the
// last one of each batch too (the cork is taken off once a batch is written).
TEST_F(WsClientSendThreadsTest, BatchesAndSingleMessagesArriveInTheOrderTheyWereSent) {
    constexpr int kRounds = 400;
    std::vector<std::string> sent;
    for (int i = 0; i < kRounds; ++i) {
        sent.push_back("single " + std::to_string(i));
        for (int j = 0; j < i % 6; ++j)
            sent.push_back("batch " + std::to_string(i) + "." + std::to_string(j) + ":" +
                           std::string(static_cast<std::size_t>((i * 37 + j) % 900), 'x'));
    }
    std::promise<std::vector<std::string>> received;
    TestWsServer server([&](Ws& ws) {
        std::vector<std::string> got;
        while (got.size() < sent.size()) {
            got.push_back(TestWsServer::ReadText(ws));
            TestWsServer::WriteText(ws, got.back());
        }
        received.set_value(got);
        TestWsServer::ReadUntilClosed(ws);
    });
    auto client = MakeRoomyClient(server.Url());
    ASSERT_TRUE(ConnectOpen(*client));
    std::size_t next = 0;
    for (int i = 0; i < kRounds; ++i) {
        client->Send(sent[next++]);
        std::vector<std::string> batch;
        for (int j = 0; j < i % 6; ++j) batch.push_back(sent[next++]);
        client->SendBatch(std::move(batch));
    }
    auto future = received.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(future.get(), sent);
    EXPECT_EQ(Drain(*client, sent.size()).size(), sent.size());
    EXPECT_EQ(client->QueuedMessages(), 0u);
    EXPECT_EQ(client->QueuedBytes(), 0u);
    EXPECT_EQ(sink.Count(LogLevel::Warning, ""), 0);
}

// Linux holds a corked socket's last partial segment back for up to 200 ms: a batch whose cork
// stayed on would reach the server that late. Its answers come back far sooner.
TEST_F(WsClientSendThreadsTest, ABatchIsNotHeldBackOnceItIsWritten) {
    TestWsServer server([](Ws& ws) {
        for (;;) TestWsServer::WriteText(ws, TestWsServer::ReadText(ws));
    });
    auto client = MakeClient(server.Url());
    ASSERT_TRUE(ConnectOpen(*client));
    std::vector<double> rounds;
    for (int i = 0; i < 5; ++i) {
        auto start = std::chrono::steady_clock::now();
        client->SendBatch({"stats", "sstats", "slist"});
        ASSERT_EQ(Drain(*client, 3).size(), 3u);
        rounds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(rounds.begin(), rounds.end());
    EXPECT_LT(rounds[2], 0.1) << "median round of a batch, seconds";
}

// A batch that does not fit the write queue's bound closes the connection as a Send past it
// does: one warning, the state Aborted, and every message counted in is counted out again.
TEST_F(WsClientSendThreadsTest, ABatchPastTheQueueBoundClosesTheConnection) {
    TestWsServer server([](Ws& ws) { TestWsServer::ReadUntilClosed(ws); });
    WsClientOptions options;
    options.maxQueuedMessages = 4;
    WsClient client(server.Url(), log, dispatcher, options);
    ASSERT_TRUE(ConnectOpen(client));
    client.SendBatch({"1", "2", "3", "4", "5", "6"});
    ASSERT_TRUE(PumpUntil([&] { return client.State() == SocketState::Aborted; }));
    ASSERT_TRUE(
        PumpUntil([&] { return client.QueuedMessages() == 0 && client.QueuedBytes() == 0; }));
    EXPECT_EQ(sink.Count(LogLevel::Warning, "WebSocket send queue full"), 1);
}

}  // namespace
}  // namespace tally::test
