// OBS's events against obs-sim on both protocol versions: a change made by a second client shows
// in the session's stats without a poll, events come before the reply that caused them, a 5.x
// client gets only the categories it subscribed to, and OBS quitting closes the session once.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "ObsSimServer.h"
#include "link/ObsProtocolClient.h"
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

// The studio controls: what a second client changes shows in the session's stats from OBS's
// events alone, on both lines, while the session watches it as the studio buttons do.
TEST_P(ObsSimEventsTest, AStudioChangeBySecondClientShowsWithoutAPoll) {
    ASSERT_TRUE(Connect());
    PollOnce();
    session->Watch(WatchedState::ReplayBuffer);
    session->Watch(WatchedState::VirtualCam);
    session->Watch(WatchedState::StudioMode);
    session->Watch(WatchedState::SceneItems, "Scene 1");
    const int expected = replies + 4;  // replay buffer, virtual camera, studio mode, scene items
    session->SendWatchedPolls();
    ASSERT_TRUE(PumpUntil([&] { return replies >= expected; }));
    ASSERT_TRUE(session->Stats().sceneItems && session->Stats().sceneItems->contains("Scene 1"));
    const int repliesBefore = replies;

    auto other = OtherClient();
    // A 5.x client names a scene item by its id: the list tells it.
    other->Send(R"({"sceneName":"Scene 1","request-type":"GetSceneItemList","message-id":"o0"})");
    ASSERT_EQ(Take(*this, *other, 1).size(), 1u);
    other->Send(R"({"request-type":"EnableStudioMode","message-id":"o1"})");
    other->Send(R"({"scene-name":"Scene 2","request-type":"SetPreviewScene","message-id":"o2"})");
    other->Send(
        R"({"scene-name":"Scene 1","source":"Camera","render":false,"request-type":"SetSceneItemRender","message-id":"o3"})");
    other->Send(R"({"request-type":"StartStopReplayBuffer","message-id":"o4"})");
    other->Send(R"({"request-type":"StartStopVirtualCam","message-id":"o5"})");
    other->Send(R"({"request-type":"StartRecording","message-id":"o6"})");
    other->Send(R"({"request-type":"PauseRecording","message-id":"o7"})");
    auto camera = [](const OBSStats& s) {
        for (const SceneItem& item : s.sceneItems->at("Scene 1"))
            if (item.source == "Camera") return item.visible;
        return true;
    };
    EXPECT_TRUE(PumpUntil([&] {
        OBSStats s = session->Stats();
        return s.studioMode && s.previewScene == "Scene 2" && !camera(s) && s.replayBuffer &&
               s.virtualCam && s.recording && s.recordingPaused;
    }));
    EXPECT_EQ(session->Stats().currentScene, "Scene 1");

    // A save: the 5.x line reports the written file to every client; 4.x has no such event.
    Take(*this, *other, 0);  // what it got so far
    other->Send(R"({"request-type":"SaveReplayBuffer","message-id":"o8"})");
    auto got = Take(*this, *other, 1);
    for (int i = 0; i < 20; ++i) {
        Frame();
        for (auto& more : Take(*this, *other, 0)) got.push_back(more);
    }
    std::string all;
    for (const auto& m : got) all += m + "\n";
    if (GetParam() == 5) {
        EXPECT_TRUE(PumpUntil([&] { return session->Stats().replaySaves == 1; })) << all;
    } else {
        EXPECT_EQ(all.find("ReplayBufferSaved"), std::string::npos) << all;
        EXPECT_EQ(session->Stats().replaySaves, 0);
    }

    other->Send(R"({"request-type":"TransitionToProgram","message-id":"o9"})");
    EXPECT_TRUE(PumpUntil([&] {
        OBSStats s = session->Stats();
        return s.currentScene == "Scene 2" && s.previewScene == "Scene 1";
    }));
    other->Send(R"({"request-type":"DisableStudioMode","message-id":"o10"})");
    other->Send(
        R"({"scene-name":"Scene 1","source":"Camera","render":true,"request-type":"SetSceneItemRender","message-id":"o11"})");
    other->Send(R"({"request-type":"ResumeRecording","message-id":"o12"})");
    other->Send(R"({"request-type":"StartStopReplayBuffer","message-id":"o13"})");
    other->Send(R"({"request-type":"StartStopVirtualCam","message-id":"o14"})");
    EXPECT_TRUE(PumpUntil([&] {
        OBSStats s = session->Stats();
        return !s.studioMode && !s.previewScene && camera(s) && !s.replayBuffer && !s.virtualCam &&
               s.recording && !s.recordingPaused;
    }));
    // Nothing of it came from a reply to the session.
    EXPECT_EQ(replies, repliesBefore);
}

INSTANTIATE_TEST_SUITE_P(BothLines, ObsSimEventsTest, ::testing::Values(4, 5),
                         [](const auto& test) { return "v" + std::to_string(test.param); });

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

// A raw 5.x client sees the studio events where OBS 29 sends them (studio mode before the
// response, a preview scene, a scene item and a saved replay after it) and only in the
// categories it subscribed to.
TEST(ObsSim5xEventsTest, StudioEventsComeInTheirCategoriesAndWhereOBSSendsThem) {
    SessionFixture f;
    obssim::SimOptions options;
    options.port = 0;
    options.protocol = 5;
    obssim::ObsSimServer sim(options);
    sim.Start();
    WsClient raw(sim.Url(), f.platform.log, f.platform.dispatcher);
    raw.OfferSubprotocol("obswebsocket.json");
    bool open = false;
    raw.ConnectionOpened.Add([&] { open = true; });
    raw.Connect();
    ASSERT_TRUE(f.PumpUntil([&] { return open; }));
    std::string text;
    ASSERT_TRUE(f.PumpUntil([&] { return raw.receiveQueue().try_dequeue(text); }));  // Hello
    // Ui and Scenes, not SceneItems nor Outputs.
    raw.Send(R"({"op":1,"d":{"rpcVersion":1,"eventSubscriptions":1028}})");
    ASSERT_TRUE(f.PumpUntil([&] { return raw.receiveQueue().try_dequeue(text); }));
    // What one request brings, in order: each event's type, "response" for the response.
    auto exchange = [&](const std::string& type, const std::string& data, std::size_t count) {
        static int id = 0;
        raw.Send(R"({"op":6,"d":{"requestType":")" + type + R"(","requestId":")" +
                 std::to_string(++id) + R"(","requestData":)" + data + "}}");
        std::vector<std::string> got;
        f.PumpUntil([&] {
            while (raw.receiveQueue().try_dequeue(text)) {
                auto d = boost::json::parse(text).at("d").as_object();
                got.push_back(d.contains("eventType")
                                  ? std::string(d.at("eventType").as_string()) + " " +
                                        boost::json::serialize(d.at("eventData"))
                                  : "response");
            }
            return got.size() >= count;
        });
        for (int i = 0; i < 10; ++i) {
            f.Frame();
            while (raw.receiveQueue().try_dequeue(text)) got.push_back("more: " + text);
        }
        return got;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(exchange("SetStudioModeEnabled", R"({"studioModeEnabled":true})", 2),
              (V{R"(StudioModeStateChanged {"studioModeEnabled":true})", "response"}));
    EXPECT_EQ(exchange("SetCurrentPreviewScene", R"({"sceneName":"Scene 3"})", 2),
              (V{"response", R"(CurrentPreviewSceneChanged {"sceneName":"Scene 3"})"}));
    EXPECT_EQ(exchange("SetSceneItemEnabled",
                       R"({"sceneName":"Scene 1","sceneItemId":2,"sceneItemEnabled":false})", 1),
              V{"response"});
    EXPECT_EQ(exchange("ToggleReplayBuffer", "{}", 1), V{"response"});

    raw.Send(R"({"op":3,"d":{"eventSubscriptions":192}})");  // Outputs and SceneItems
    ASSERT_TRUE(f.PumpUntil([&] { return raw.receiveQueue().try_dequeue(text); }));
    EXPECT_EQ(
        exchange("SetSceneItemEnabled",
                 R"({"sceneName":"Scene 1","sceneItemId":2,"sceneItemEnabled":true})", 2),
        (V{"response",
           R"(SceneItemEnableStateChanged {"sceneItemEnabled":true,"sceneItemId":2,"sceneName":"Scene 1"})"}));
    EXPECT_EQ(
        exchange("SaveReplayBuffer", "{}", 2),
        (V{"response", R"(ReplayBufferSaved {"savedReplayPath":"/tmp/obs-sim/Replay 1.mkv"})"}));
    EXPECT_EQ(
        exchange("ToggleReplayBuffer", "{}", 3),
        (V{R"(ReplayBufferStateChanged {"outputActive":false,"outputState":"OBS_WEBSOCKET_OUTPUT_STOPPING"})",
           R"(ReplayBufferStateChanged {"outputActive":false,"outputState":"OBS_WEBSOCKET_OUTPUT_STOPPED"})",
           "response"}));
    EXPECT_EQ(
        exchange("ToggleVirtualCam", "{}", 2),
        (V{R"(VirtualcamStateChanged {"outputActive":true,"outputState":"OBS_WEBSOCKET_OUTPUT_STARTED"})",
           "response"}));
    EXPECT_EQ(exchange("SetStudioModeEnabled", R"({"studioModeEnabled":false})", 1), V{"response"});
}

}  // namespace
}  // namespace tally::test
