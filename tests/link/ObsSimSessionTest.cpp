// The session against obs-sim in this process: the polling cycle, a second client changing
// OBS, the fault switches, and many connect/disconnect cycles.
#include <dirent.h>
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/websocket.hpp>
#include <fstream>
#include <thread>

#include "ObsSimServer.h"
#include "SessionFixture.h"
#include "link/Obs5Translator.h"
#include "link/ObsProtocolClient.h"
#include "link/WsClient.h"

namespace tally::test {
namespace {

class ObsSimSessionTest : public ::testing::Test, public SessionFixture {
protected:
    std::unique_ptr<obssim::ObsSimServer> StartSim(obssim::SimOptions options = {}) {
        options.port = 0;
        auto sim = std::make_unique<obssim::ObsSimServer>(options);
        sim->Start();
        session->useLocalhost = false;
        session->hostIP = "127.0.0.1";
        session->port = sim->Port();
        return sim;
    }
    bool Connect() {
        int before = opened;
        session->ConnectToServer();
        return PumpUntil([&] { return opened > before || failed > 0; }) && opened > before;
    }
    static bool Populated(const OBSStats& s) {
        return s.scenes && s.scenes->size() == 4 && s.cpu_usage > 0 && s.mic1 == "Mic/Aux";
    }
};

TEST_F(ObsSimSessionTest, APollingCycleFillsTheStatsAndChangesFromASecondClientShow) {
    auto sim = StartSim();
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(PollUntil(Populated));
    OBSStats s = session->Stats();
    EXPECT_EQ(s.currentScene, "Scene 1");
    EXPECT_EQ((*s.scenes)[3], "Pause ☕");
    EXPECT_EQ(s.desktopAudio2, "Desktop Audio 2");
    EXPECT_FALSE(s.mic3.has_value());
    EXPECT_NEAR(s.fps, 30.0f, 0.01f);
    EXPECT_FALSE(s.streaming);

    // Someone at the OBS computer: a second client switches the scene and mutes the mic.
    WsClient other(sim->Url(), platform.log, platform.dispatcher);
    bool otherOpen = false;
    other.ConnectionOpened.Add([&] { otherOpen = true; });
    other.Connect();
    ASSERT_TRUE(PumpUntil([&] { return otherOpen; }));
    other.Send(R"({"scene-name":"Scene 2","request-type":"SetCurrentScene","message-id":"o1"})");
    other.Send(R"({"source":"Mic/Aux","mute":true,"request-type":"SetMute","message-id":"o2"})");
    EXPECT_TRUE(
        PollUntil([](const OBSStats& st) { return st.currentScene == "Scene 2" && st.mic1Mute; }));

    // The app's own commands, non-ASCII names included.
    session->SendCommand(OBSServerCommands::SetCurrentScene, "Pause ☕");
    session->SendCommand(OBSServerCommands::DesktopAudioMute, "1");
    session->SendCommand(OBSServerCommands::StartStreaming, "");
    session->SendCommand(OBSServerCommands::StartStreaming, "");  // an error reply, ignored
    EXPECT_TRUE(PollUntil([](const OBSStats& st) {
        return st.currentScene == "Pause ☕" && st.desktopAudio2Mute && st.streaming &&
               st.stream_timecode;
    }));
    EXPECT_FALSE(session->Stats().desktopAudio1Mute);
}

TEST_F(ObsSimSessionTest, FaultsThatKeepTheConnectionStillFillTheStats) {
    struct Case {
        const char* name;
        obssim::SimOptions options;
    };
    std::vector<Case> cases(5);
    cases[0].name = "three fragments per reply";
    cases[0].options.fragments = 3;
    cases[1].name = "a text that is not JSON before every second reply";
    cases[1].options.garbageEvery = 2;
    cases[2].name = "a binary frame before every reply";
    cases[2].options.binaryEvery = 1;
    cases[3].name = "replies delayed by 20 ms";
    cases[3].options.delayMs = 20;
    cases[4].name = "one 100,000-byte message";
    cases[4].options.bigMessage = 100000;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sim = StartSim(c.options);
        ASSERT_TRUE(Connect());
        // Stats outlive connections: count this connection's scene lists and mute replies.
        int sceneLists = 0, muteReplies = 0;
        session->MessageReceived.Add([&](const std::string& m) {
            sceneLists += m.find("\"current-scene\"") != std::string::npos;
            muteReplies += m.find("\"getmute\"") != std::string::npos;
        });
        EXPECT_TRUE(PollUntil([&](const OBSStats& st) {
            return Populated(st) && sceneLists >= 2 && muteReplies >= 4;
        }));
        EXPECT_TRUE(session->IsConnected());
        session->MessageReceived.Clear();
        session->Disconnect();
        EXPECT_TRUE(PumpUntil([&] { return session->client() == nullptr; }));
        session->Reaper().WaitIdle();
    }
    EXPECT_GT(platform.sink.Count(LogLevel::Warning, "Invalid JSON string"), 0);
}

TEST_F(ObsSimSessionTest, AServerCloseOrADroppedConnectionIsOneConnectionClosed) {
    struct Case {
        const char* name;
        int closeAfter, dropAfter;
    } cases[] = {{"close frame after 2 requests", 2, 0}, {"TCP dropped after 1 request", 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        obssim::SimOptions options;
        options.closeAfter = c.closeAfter;
        options.dropAfter = c.dropAfter;
        auto sim = StartSim(options);
        int before = closed;
        ASSERT_TRUE(Connect());
        Poll();
        ASSERT_TRUE(PumpUntil([&] { return closed > before; }));
        for (int i = 0; i < 5; ++i) Frame();
        EXPECT_EQ(closed, before + 1);
        EXPECT_EQ(session->client(), nullptr);
        EXPECT_FALSE(session->IsConnected());
    }
    EXPECT_EQ(failed, 0);
}

// An OBS stopped with kill -STOP: TCP stays open and nothing answers, pings included. With the
// client's limits shortened (the app's: a ping after 2.5 s, closed after 5 s) the session
// notices within about a second and goes back to idle with one ConnectionClosed.
TEST_F(ObsSimSessionTest, AFrozenObsIsOneConnectionClosedWithinTheIdleTimeout) {
    obssim::SimOptions options;
    options.freezeAfter = 4;  // answers the first poll, then nothing
    auto sim = StartSim(options);
    session->SetClientFactory([this](const std::string& url) -> std::unique_ptr<IWsClient> {
        WsClientOptions limits;
        limits.handshakeTimeout = std::chrono::milliseconds(1000);
        limits.idleTimeout = std::chrono::milliseconds(400);
        auto inner = std::make_unique<WsClient>(url, platform.log, platform.dispatcher, limits);
        inner->OfferSubprotocol(std::string(Obs5Translator::kSubprotocol));
        return std::make_unique<ObsProtocolClient>(
            std::move(inner), session->password, platform.log, platform.dispatcher, platform.clock);
    });
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(PollUntil(Populated));
    // The app goes on polling a frozen OBS: nothing piles up, the silence still ends it.
    int frames = 0;
    ASSERT_TRUE(PumpUntil(
        [&] {
            if (session->IsConnected() && ++frames % 50 == 0) Poll();
            return closed > 0;
        },
        10));
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(session->client(), nullptr);
    EXPECT_EQ(platform.sink.Count(LogLevel::Warning, "WebSocket peer silent"), 1);
    EXPECT_EQ(platform.sink.Count(LogLevel::Warning, "send queue full"), 0);
}

TEST_F(ObsSimSessionTest, ARefusedPortIsConnectionFailedWithTheMessage) {
    { auto sim = StartSim(); }  // the port is free again
    session->ConnectToServer();
    ASSERT_TRUE(PumpUntil([&] { return failed == 1; }));
    EXPECT_EQ(closed, 0);
    ASSERT_TRUE(session->ErrorDescription().has_value());
    EXPECT_NE(session->ErrorDescription()->find("refused"), std::string::npos);
}

int ThreadCount() {
    int n = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* e = readdir(dir))
            if (e->d_name[0] != '.') ++n;
        closedir(dir);
    }
    return n;
}

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// OBS quitting (its last event and close frame) while a client's handshake is still under
// way: they wait for the handshake's answer, which is on its way to the client meanwhile, so
// the socket never has two writes at once. Clients come one after another while OBS quits.
TEST_F(ObsSimSessionTest, AQuitDuringAClientsHandshakeWaitsForTheHandshake) {
    namespace beast = boost::beast;
    namespace net = boost::asio;
    auto sim = StartSim();
    net::io_context ioc;
    for (int i = 0; i < 300; ++i) {
        beast::websocket::stream<net::ip::tcp::socket> ws(ioc);
        ws.next_layer().connect({net::ip::make_address("127.0.0.1"), sim->Port()});
        std::thread quit([&] { sim->CloseAll(); });
        beast::error_code ec;
        ws.handshake("127.0.0.1", "/", ec);
        quit.join();
        if (ec) continue;  // closed before the handshake: as good
        sim->CloseAll();   // in case the quit came before the connection was taken
        beast::flat_buffer buffer;
        while (!ec) ws.read(buffer, ec);  // the last event, then the close
        EXPECT_EQ(ec, beast::websocket::error::closed) << ec.message();
    }
}

TEST_F(ObsSimSessionTest, AThousandConnectDisconnectCyclesLeaveThreadsAndMemoryFlat) {
    auto sim = StartSim();
    auto cycle = [&] {
        ASSERT_TRUE(Connect());
        session->Disconnect();
        ASSERT_TRUE(PumpUntil([&] { return session->client() == nullptr; }));
    };
    for (int i = 0; i < 50; ++i) cycle();
    Frame();  // hands the last client to the reaper
    session->Reaper().WaitIdle();
    const int threads = ThreadCount();
    const long memory = ResidentKiB();
    for (int i = 0; i < 950; ++i) {
        cycle();
        if (HasFatalFailure()) return;
        // Every tenth cycle replaces an attempt that is still connecting.
        if (i % 10 == 0) session->ConnectToServer();
    }
    ASSERT_TRUE(PumpUntil([&] { return session->client() == nullptr || session->IsConnected(); }));
    session->Disconnect();
    PumpUntil([&] { return session->client() == nullptr; });
    Frame();
    session->Reaper().WaitIdle();
    EXPECT_EQ(ThreadCount(), threads);
// ASan keeps freed memory in quarantine (LeakSanitizer checks instead); TSan keeps history per
// thread ever started.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    EXPECT_LT(ResidentKiB() - memory, 4 * 1024) << "KiB before: " << memory;
#endif
    std::cerr << "resident KiB after 50 cycles " << memory << ", after 1000 " << ResidentKiB()
              << "\n";
    EXPECT_EQ(opened, closed);
}

}  // namespace
}  // namespace tally::test
