// OBS's events against obs-sim on both protocol lines: a change made by a second client shows
// in the session's stats without a poll, events come before the reply that caused them, a 5.x
// client gets only the categories it subscribed to, and OBS quitting closes the session once.
#include <gtest/gtest.h>

#include "ObsSimServer.h"
#include "link/ObsLineClient.h"
#include "link/SessionFixture.h"
#include "link/WsClient.h"

namespace tally::test {
namespace {

using C = OBSServerCommands;

class ObsSimEventsTest : public ::testing::TestWithParam<int>, public SessionFixture {
protected:
    void SetUp() override {
        obssim::SimOptions options;
        options.port = 0;
        options.protocol = GetParam();
        sim = std::make_unique<obssim::ObsSimServer>(options);
        sim->Start();
        session->useLocalhost = false;
        session->hostIP = "127.0.0.1";
        session->port = sim->Port();
        session->MessageReceived.Add([this](const std::string& m) {
            replies += m.find("\"message-id\"") != std::string::npos;
        });
    }
    bool Connect() {
        session->ConnectToServer();
        return PumpUntil([&] { return opened + failed > 0; }) && opened == 1;
    }
    // One poll, and frames until its replies (and the mute replies they ask for) are in.
    void PollOnce() {
        for (auto c : {C::Status, C::StreamingStatus, C::GetSpecialSources, C::GetSceneList})
            session->SendCommand(c, "");
        const int expected = replies + 4 + 4;  // four special sources in obs-sim
        ASSERT_TRUE(PumpUntil([&] { return replies >= expected; }));
    }
    // A second client of the same line, as another remote control or OBS's own window.
    std::unique_ptr<IWsClient> OtherClient() {
        auto other = MakeObsClient(sim->Url(), std::nullopt, platform.log, platform.dispatcher,
                                   platform.clock);
        bool open = false;
        other->ConnectionOpened.Add([&] { open = true; });
        other->Connect();
        EXPECT_TRUE(PumpUntil([&] { return open; }));
        other->ConnectionOpened.Clear();
        return other;
    }
    // What arrived at a client, oldest first, after frames until `count` are in.
    static std::vector<std::string> Take(SessionFixture& f, IWsClient& client, std::size_t count) {
        std::vector<std::string> got;
        f.PumpUntil([&] {
            std::string text;
            while (client.receiveQueue().try_dequeue(text)) got.push_back(text);
            return got.size() >= count;
        });
        return got;
    }

    std::unique_ptr<obssim::ObsSimServer> sim;
    int replies = 0;  // replies to the session's requests (events carry no "message-id")
};

TEST_P(ObsSimEventsTest, AChangeBySecondClientShowsWithoutAPoll) {
    ASSERT_TRUE(Connect());
    PollOnce();
    ASSERT_EQ(session->Stats().currentScene, "Scene 1");
    const int repliesBefore = replies;

    auto other = OtherClient();
    other->Send(R"({"scene-name":"Scene 2","request-type":"SetCurrentScene","message-id":"o1"})");
    other->Send(R"({"source":"Mic/Aux","mute":true,"request-type":"SetMute","message-id":"o2"})");
    other->Send(R"({"request-type":"StartStreaming","message-id":"o3"})");
    other->Send(R"({"request-type":"StartRecording","message-id":"o4"})");
    EXPECT_TRUE(PumpUntil([&] {
        OBSStats s = session->Stats();
        return s.currentScene == "Scene 2" && s.mic1Mute && s.streaming && s.recording;
    }));
    OBSStats s = session->Stats();
    EXPECT_EQ(s.stream_timecode, "00:00:00");
    EXPECT_EQ(s.rec_timecode, "00:00:00");
    EXPECT_FALSE(s.desktopAudio1Mute || s.mic2Mute);

    // Someone at the OBS computer stops both and unmutes.
    sim->Act(R"({"request-type":"StopStreaming","message-id":"a"})");
    sim->Act(R"({"request-type":"StopRecording","message-id":"b"})");
    sim->Act(R"({"source":"Mic/Aux","mute":false,"request-type":"SetMute","message-id":"c"})");
    EXPECT_TRUE(PumpUntil([&] {
        OBSStats st = session->Stats();
        return !st.streaming && !st.recording && !st.mic1Mute;
    }));
    // Nothing of it came from a reply to the session: it sent nothing all along.
    EXPECT_EQ(replies, repliesBefore);
}

TEST_P(ObsSimEventsTest, ASceneListChangeIsFetchedAtOnce) {
    ASSERT_TRUE(Connect());
    PollOnce();
    ASSERT_EQ(session->Stats().scenes->size(), 4u);
    const int repliesBefore = replies;
    sim->WithState([&](obssim::ObsState& state) {
        state.scenes.push_back("Encore");
        sim->Broadcast({R"({"update-type":"ScenesChanged"})"});
    });
    EXPECT_TRUE(PumpUntil([&] { return session->Stats().scenes->size() == 5u; }));
    EXPECT_EQ(session->Stats().scenes->back(), "Encore");
    EXPECT_EQ(replies, repliesBefore + 1);  // the one scene list the event asked for
}

TEST_P(ObsSimEventsTest, EventsComeBeforeTheReplyThatCausedThem) {
    ASSERT_TRUE(Connect());
    PollOnce();
    auto other = OtherClient();
    other->Send(R"({"source":"Headset","mute":true,"request-type":"SetMute","message-id":"x1"})");
    auto got = Take(*this, *other, 2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NE(got[1].find(R"("message-id":"x1")"), std::string::npos) << got[1];
    if (GetParam() == 4) {
        EXPECT_NE(got[0].find(R"("update-type":"SourceMuteStateChanged")"), std::string::npos);
        // The compatibility server's meaningless timecode, as OBS sends it.
        EXPECT_NE(got[0].find(R"("rec-timecode":"00:00:00.000")"), std::string::npos);
    } else {
        EXPECT_NE(got[0].find(R"("eventType":"InputMuteStateChanged")"), std::string::npos);
        EXPECT_NE(got[0].find(R"("op":5)"), std::string::npos);
    }
    // The session, too, took the event: its own command's effect shows before any poll.
    EXPECT_TRUE(PumpUntil([&] { return session->Stats().mic2Mute; }));
}

TEST_P(ObsSimEventsTest, ObsQuittingClosesTheSessionOnce) {
    ASSERT_TRUE(Connect());
    int exits = 0;
    session->ObsExiting.Add([&] { ++exits; });
    sim->CloseAll();
    EXPECT_TRUE(PumpUntil([&] { return closed == 1; }));
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(session->client(), nullptr);
    EXPECT_EQ(Logged("OBS is shutting down"), 1);
    EXPECT_EQ(platform.sink.Texts(LogLevel::Warning), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(BothLines, ObsSimEventsTest, ::testing::Values(4, 5),
                         [](const auto& info) { return "v" + std::to_string(info.param); });

TEST(ObsSim5xEventsTest, OnlyTheSubscribedCategoriesAreSent) {
    SessionFixture f;
    obssim::SimOptions options;
    options.port = 0;
    options.protocol = 5;
    obssim::ObsSimServer sim(options);
    sim.Start();
    // A raw 5.x client that asks for scene events only.
    WsClient raw(sim.Url(), f.platform.log, f.platform.dispatcher);
    raw.OfferSubprotocol("obswebsocket.json");
    bool open = false;
    raw.ConnectionOpened.Add([&] { open = true; });
    raw.Connect();
    ASSERT_TRUE(f.PumpUntil([&] { return open; }));
    std::string text;
    ASSERT_TRUE(f.PumpUntil([&] { return raw.receiveQueue().try_dequeue(text); }));  // Hello
    raw.Send(R"({"op":1,"d":{"rpcVersion":1,"eventSubscriptions":4}})");
    ASSERT_TRUE(f.PumpUntil([&] { return raw.receiveQueue().try_dequeue(text); }));
    ASSERT_NE(text.find(R"("op":2)"), std::string::npos) << text;

    sim.Act(R"({"source":"Mic/Aux","mute":true,"request-type":"SetMute","message-id":"a"})");
    sim.Act(R"({"request-type":"StartStreaming","message-id":"b"})");
    sim.Act(R"({"scene-name":"Scene 3","request-type":"SetCurrentScene","message-id":"c"})");
    ASSERT_TRUE(f.PumpUntil([&] { return raw.receiveQueue().try_dequeue(text); }));
    EXPECT_NE(text.find(R"("eventType":"CurrentProgramSceneChanged")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("eventIntent":4)"), std::string::npos) << text;
    // Nothing else came (the mute and the stream came first, had they been sent).
    for (int i = 0; i < 20; ++i) f.Frame();
    EXPECT_FALSE(raw.receiveQueue().try_dequeue(text)) << text;
}

}  // namespace
}  // namespace tally::test
