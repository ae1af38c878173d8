// Faults of the server seen through the whole app: each ends in the documented outcome, the
// frame loop keeps going, and nothing the user set is lost.
#include <gtest/gtest.h>

#include "ObsSimServer.h"
#include "ScriptedServer.h"
#include "SoakFixture.h"
#include "link/WsClient.h"

namespace tally::test {
namespace {

namespace net = boost::asio;

class FaultTest : public ::testing::Test, public SoakFixture {
protected:
    std::unique_ptr<obssim::ObsSimServer> StartSim(obssim::SimOptions options = {}) {
        options.port = 0;
        auto sim = std::make_unique<obssim::ObsSimServer>(options);
        sim->Start();
        return sim;
    }
    bool PollUntilScenes(double seconds = 5) {
        return PumpUntil(
                   [&] {
                       if (!session->IsConnected()) return true;
                       if (loop.FrameCount() % 20 == 0) Poll();
                       return session->Stats().scenes != nullptr;
                   },
                   seconds) &&
               session->Stats().scenes != nullptr;
    }
    void TearDown() override { EXPECT_TRUE(UserSettingsKept()); }
};

constexpr std::string_view kSceneList =
    R"({"message-id":"slist","current-scene":"A","scenes":[{"name":"A"}]})";

TEST_F(FaultTest, TheServerDroppingTcpMidMessageIsOneConnectionClosedAndTheHalfIsNeverHandled) {
    ScriptedServer server([](ScriptedServer::Stream& ws, ScriptedServer&) {
        std::string frame = ScriptedServer::TextFrame(kSceneList);
        net::write(ws.next_layer(), net::buffer(frame.data(), frame.size() / 2));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ws.next_layer().close();
    });
    ASSERT_TRUE(Connect(server.Port()));
    ASSERT_TRUE(PumpUntil([&] { return closed == 1; }));
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(session->Stats().scenes, nullptr);
    EXPECT_EQ(Warnings("WebSocket receive failed"), 1);
    EXPECT_EQ(session->client(), nullptr);
}

TEST_F(FaultTest, AServerTricklingOneByteEvery10msDeliversTheWholeReplyWhileFramesGoOn) {
    ScriptedServer server([](ScriptedServer::Stream& ws, ScriptedServer& self) {
        std::string frame = ScriptedServer::TextFrame(kSceneList);
        for (char c : frame) {
            if (self.Stopping()) return;
            net::write(ws.next_layer(), net::buffer(&c, 1));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    ASSERT_TRUE(Connect(server.Port()));
    const long framesBefore = loop.FrameCount();
    double worst = 0;
    ASSERT_TRUE(PumpUntil(
        [&] {
            worst = std::max(worst, Frame());
            return session->Stats().scenes != nullptr;
        },
        10));
    EXPECT_EQ(session->Stats().currentScene, "A");
    EXPECT_TRUE(session->IsConnected());
    EXPECT_EQ(closed, 0);
    // About 70 bytes at 10 ms: the frames went on all the while, none of them waiting.
    EXPECT_GT(loop.FrameCount() - framesBefore, 100);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    EXPECT_LT(worst, 50.0);
#endif
}

// A message of exactly the limit is assembled and handled; one byte more closes with 1009.
TEST_F(FaultTest, A64MiBMessageIsHandledAndOneByteMoreClosesTheConnection) {
    struct Case {
        const char* name;
        uint64_t extra;
    } cases[] = {{"64 MiB", 0}, {"64 MiB + 1", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int closedBefore = closed;
        const uint64_t size = WsClient::kMessageLimit + c.extra;
        ScriptedServer server([size](ScriptedServer::Stream& ws, ScriptedServer&) {
            std::string head =
                std::string(kSceneList.substr(0, kSceneList.size() - 1)) + R"(,"pad":")";
            std::string body(size - head.size() - 2, 'x');
            std::string frame = ScriptedServer::FrameHeader(1, true, size) + head + body + "\"}";
            boost::system::error_code ec;
            net::write(ws.next_layer(), net::buffer(frame), ec);
        });
        ASSERT_TRUE(Connect(server.Port()));
        ASSERT_TRUE(PumpUntil(
            [&] {
                return c.extra == 0 ? session->Stats().scenes != nullptr : closed > closedBefore;
            },
            30));
        if (c.extra == 0) {
            EXPECT_EQ(session->Stats().currentScene, "A");
            EXPECT_TRUE(session->IsConnected());
            EXPECT_EQ(Warnings("Message is bigger than expected!"), 1);
            session->Disconnect();
            ASSERT_TRUE(
                PumpUntil([&] { return session->client() == nullptr && closed > closedBefore; }));
        } else {
            EXPECT_EQ(closed, closedBefore + 1);
            EXPECT_EQ(Warnings("connection closed with status 1009"), 1);
        }
    }
    EXPECT_EQ(failed, 0);
}

TEST_F(FaultTest, BinaryFramesBeforeEveryReplyAreDroppedAndTheStatsStillFill) {
    obssim::SimOptions options;
    options.binaryEvery = 1;
    auto sim = StartSim(options);
    ASSERT_TRUE(Connect(sim->Port()));
    ASSERT_TRUE(PollUntilScenes());
    EXPECT_TRUE(session->IsConnected());
    EXPECT_EQ(closed, 0);
}

TEST_F(FaultTest,
       TheServerClosingWith1001WhileCommandsAreQueuedIsOneCloseAndTheNextConnectionWorks) {
    auto sim = StartSim();
    ASSERT_TRUE(Connect(sim->Port()));
    ASSERT_TRUE(PollUntilScenes());
    for (int i = 0; i < 20; ++i) session->SendCommand(OBSServerCommands::GetSceneList, "");
    sim->CloseAll();
    session->SendCommand(OBSServerCommands::StartStreaming, "");
    ASSERT_TRUE(PumpUntil([&] { return closed == 1; }));
    // Commands after the close go nowhere: the session has let go of its client.
    session->SendCommand(OBSServerCommands::StartRecording, "");
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(failed, 0);
    // The close frame is read as such, unless the client's own writes meet the server's closed
    // TCP end first (a reset discards the unread close frame): then it is a broken read or a
    // failed send, whichever the client's workers notice first.
    EXPECT_GE(Infos("WebSocket closed: 1001") + Warnings("WebSocket receive failed") +
                  Warnings("WebSocket send failed"),
              1);
    EXPECT_FALSE(session->IsConnected());
    bool recording = true;
    sim->WithState([&](obssim::ObsState& s) { recording = s.recording; });
    EXPECT_FALSE(recording);

    ASSERT_TRUE(Connect(sim->Port()));
    session->Stats();  // the old stats stay until replies overwrite them
    ASSERT_TRUE(PollUntilScenes());
    EXPECT_EQ(opened, 2);
}

}  // namespace
}  // namespace tally::test
