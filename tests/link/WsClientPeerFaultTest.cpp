// The WebSocket client against peers that misbehave: one that falls silent with TCP open, one
// that stops reading, one that sends junk frames between its replies, and a step on the
// client's worker that throws.
#include <gtest/gtest.h>

#include <future>
#include <stdexcept>

#include "ClientFixture.h"
#include "ObsSimServer.h"
#include "TestWsServer.h"
#include "link/WsClient.h"

namespace tally::test {
namespace {

using Ws = TestWsServer::Ws;
using namespace std::chrono_literals;

const std::string kRequest = R"({"request-type":"GetVersion","message-id":"v"})";

// Short limits, so a silent peer is noticed in about a second instead of ten.
WsClientOptions QuickOptions() {
    WsClientOptions options;
    options.handshakeTimeout = 1000ms;
    options.idleTimeout = 400ms;
    return options;
}

class WsClientPeerFaultTest : public ::testing::Test, public ClientFixture {
protected:
    std::unique_ptr<obssim::ObsSimServer> StartSim(obssim::SimOptions options) {
        options.port = 0;
        auto sim = std::make_unique<obssim::ObsSimServer>(options);
        sim->Start();
        return sim;
    }
};

TEST_F(WsClientPeerFaultTest, APeerThatFallsSilentWithTcpOpenIsClosedAsBroken) {
    obssim::SimOptions options;
    options.freezeAfter = 1;  // answers the first request, then nothing, pings included
    auto sim = StartSim(options);
    WsClient client(sim->Url(), log, dispatcher, QuickOptions());
    ASSERT_TRUE(ConnectOpen(client));
    client.Send(kRequest);
    ASSERT_EQ(Drain(client, 1).size(), 1u);
    ASSERT_TRUE(PumpUntil([&] { return client.State() == SocketState::Aborted; }, 10))
        << "still " << SocketStateName(client.State());
    EXPECT_EQ(sink.Count(LogLevel::Warning, "WebSocket peer silent for 400 ms"), 1);
    // Writes to the silent peer end too, with one line.
    client.Send(kRequest);
    EXPECT_TRUE(PumpUntil([&] { return Logged("WebSocket send failed") == 1; }));
    EXPECT_EQ(client.QueuedMessages(), 0u);
}

TEST_F(WsClientPeerFaultTest, AQuietPeerThatAnswersPingsStaysOpen) {
    auto sim = StartSim({});
    WsClient client(sim->Url(), log, dispatcher, QuickOptions());
    ASSERT_TRUE(ConnectOpen(client));
    std::this_thread::sleep_for(1200ms);  // three idle timeouts without a message either way
    EXPECT_TRUE(client.IsConnectionOpen());
    client.Send(kRequest);
    EXPECT_EQ(Drain(client, 1).size(), 1u);
    EXPECT_EQ(sink.Count(LogLevel::Warning, "silent"), 0);
}

// A peer that reads nothing: the kernel's buffers fill, the writes stall, and the queue meets
// its bound (the count with small messages, the bytes with large ones).
TEST_F(WsClientPeerFaultTest, AFullWriteQueueClosesTheConnectionWithOneWarning) {
    struct Case {
        const char* name;
        std::size_t size;
        int count;
    };
    for (const Case& c : {Case{"count", 8 * 1024, 3000}, Case{"bytes", 1024 * 1024, 48}}) {
        SCOPED_TRACE(c.name);
        sink.Clear();
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        TestWsServer server([released](Ws&) { released.wait(); });
        auto client = MakeClient(server.Url());
        ASSERT_TRUE(ConnectOpen(*client));
        const WsClientOptions& limits = client->Options();
        std::size_t mostMessages = 0, mostBytes = 0;
        const std::string message(c.size, 'q');
        for (int i = 0; i < c.count; ++i) {
            client->Send(message);
            mostMessages = std::max(mostMessages, client->QueuedMessages());
            mostBytes = std::max(mostBytes, client->QueuedBytes());
        }
        EXPECT_LE(mostMessages, limits.maxQueuedMessages);
        EXPECT_LE(mostBytes, limits.maxQueuedBytes);
        EXPECT_EQ(sink.Count(LogLevel::Warning, "WebSocket send queue full"), 1);
        EXPECT_TRUE(PumpUntil([&] {
            return client->State() == SocketState::Aborted && client->QueuedMessages() == 0 &&
                   client->QueuedBytes() == 0;
        }));
        client.reset();
        release.set_value();
    }
}

// Each junk frame once cost a 50 ms pause: 200 of them held the last reply back ten seconds.
TEST_F(WsClientPeerFaultTest, JunkFramesBetweenRepliesDoNotHoldTheRepliesBack) {
    constexpr int kReplies = 100;
    TestWsServer server([](Ws& ws) {
        for (int i = 0; i < kReplies; ++i) {
            ws.binary(true);
            ws.write(boost::asio::buffer(std::string("\x00\xff", 2)));
            TestWsServer::WriteText(ws, "");
            TestWsServer::WriteText(ws, "reply " + std::to_string(i));
        }
        TestWsServer::ReadUntilClosed(ws);
    });
    auto client = MakeClient(server.Url());
    ASSERT_TRUE(ConnectOpen(*client));
    auto got = Drain(*client, kReplies, 5.0);
    ASSERT_EQ(got.size(), static_cast<std::size_t>(kReplies));
    for (int i = 0; i < kReplies; ++i) EXPECT_EQ(got[i], "reply " + std::to_string(i));
}

// A text whose last frame is empty, after a frame that ends inside a UTF-8 sequence, is not
// UTF-8 however the frames are cut: it is not handed on, and the peer is failed, as for any
// text that is not UTF-8. The texts before it arrive.
TEST_F(WsClientPeerFaultTest, ATextCutOffInsideAUtf8SequenceEndsTheConnection) {
    for (const std::string cut : {"\xcf", "ok \xe2\x82", "\xf0\x9f\x8e"}) {
        TestWsServer server([&](Ws& ws) {
            TestWsServer::ReadText(ws);  // the client is open and asks
            TestWsServer::WriteText(ws, "before");
            ws.text(true);
            ws.write_some(false, boost::asio::buffer(cut));
            ws.write_some(true, boost::asio::buffer(std::string()));
            TestWsServer::WriteText(ws, "after");
            TestWsServer::ReadUntilClosed(ws);
        });
        auto client = MakeClient(server.Url());
        ASSERT_TRUE(ConnectOpen(*client));
        client->Send(kRequest);
        ASSERT_TRUE(PumpUntil([&] { return !client->IsConnectionOpen(); })) << cut;
        std::vector<std::string> got;
        std::string text;
        while (client->receiveQueue().try_dequeue(text)) got.push_back(text);
        EXPECT_EQ(got, std::vector<std::string>{"before"}) << cut;
        EXPECT_EQ(client->State(), SocketState::Aborted);
    }
    EXPECT_EQ(sink.Count(LogLevel::Warning, "a text message that is not UTF-8"), 3);
}

// A log sink that fails on one line: the step that logs it throws on the client's worker.
class FailingSink : public ILogSink {
public:
    FailingSink(ILogSink& inner, std::string trigger)
        : inner_(inner), trigger_(std::move(trigger)) {}
    void Write(LogLevel level, std::string_view line) override {
        if (line.find(trigger_) != std::string_view::npos)
            throw std::runtime_error("the log is full");
        inner_.Write(level, line);
    }

private:
    ILogSink& inner_;
    std::string trigger_;
};

TEST_F(WsClientPeerFaultTest, AStepThatThrowsOnTheWorkerEndsTheConnectionNotTheApp) {
    std::promise<int> closeCode;
    TestWsServer server([&](Ws& ws) {
        TestWsServer::WriteText(ws, std::string(WsClient::MAXREADSIZE + 10, 'l'));
        closeCode.set_value(TestWsServer::ReadUntilClosed(ws));
    });
    FailingSink failing(sink, "bigger than expected");
    Log failingLog(failing);
    auto client = std::make_unique<WsClient>(server.Url(), failingLog, dispatcher);
    // The big message may come so soon after the handshake that the client is never seen open.
    client->Connect();
    ASSERT_TRUE(PumpUntil([&] { return client->State() == SocketState::Aborted; }));
    EXPECT_EQ(sink.Count(LogLevel::Warning, "threw (the log is full)"), 1);
    client->Send(kRequest);  // dropped: the connection is over
    EXPECT_TRUE(PumpUntil([&] { return client->QueuedMessages() == 0; }));
    client.reset();  // the worker still runs the destructor's close
    EXPECT_EQ(closeCode.get_future().wait_for(5s), std::future_status::ready);
}

}  // namespace
}  // namespace tally::test
