// OBS's pushed events on both lines, through the session's drain: each line's form of an event
// makes the same change to the stats; list changes ask OBS for the list once per drain;
// timecodes in events are never read; hostile event data changes nothing; OBS quitting closes.
#include <gtest/gtest.h>

#include "SessionFixture.h"

namespace tally::test {
namespace {

class ObsEventsTest : public ::testing::Test, public SessionFixture {
protected:
    void SetUp() override {
        UseFakes();
        session->ConnectToServer();
        LastFake().Open();
        Frame();
        ASSERT_TRUE(session->IsConnected());
        // What the polls reported: two microphones, two desktop sources, three scenes.
        Receive(
            R"({"message-id":"ssources","mic-1":"Mic/Aux","mic-2":"Headset","desktop-1":"Desktop Audio","desktop-2":"Desktop Audio 2","status":"ok"})");
        Receive(
            R"({"current-scene":"Scene 1","message-id":"slist","scenes":[{"name":"Scene 1"},{"name":"Scene 2"},{"name":"Scene 3"}],"status":"ok"})");
        LastFake().sent.clear();
    }
    // One message, handled at the next frame.
    void Receive(const std::string& text) {
        LastFake().Receive(text);
        Frame();
    }
    int SentOf(std::string_view requestType) const {
        int n = 0;
        for (const auto& s : fakes.back()->sent)
            n += s.find("\"request-type\":\"" + std::string(requestType) + "\"") !=
                 std::string::npos;
        return n;
    }
    static std::string V5(std::string_view type, std::string_view data, int intent = 4) {
        return R"({"op":5,"d":{"eventType":")" + std::string(type) + R"(","eventIntent":)" +
               std::to_string(intent) + R"(,"eventData":)" + std::string(data) + "}}";
    }
};

// Both lines' form of one event, and what the stats read afterwards.
struct Case {
    const char* name;
    std::string v4;
    std::string v5;
    std::function<bool(const OBSStats&)> check;
};

std::vector<Case> Cases() {
    auto v5 = [](std::string_view type, std::string_view data) {
        return R"({"op":5,"d":{"eventType":")" + std::string(type) +
               R"(","eventIntent":64,"eventData":)" + std::string(data) + "}}";
    };
    auto output = [&](std::string_view type, std::string_view state, bool active) {
        return v5(type, R"({"outputActive":)" + std::string(active ? "true" : "false") +
                            R"(,"outputState":"OBS_WEBSOCKET_OUTPUT_)" + std::string(state) +
                            R"("})");
    };
    return {
        {"scene switched", R"({"update-type":"SwitchScenes","scene-name":"Scene 2","sources":[]})",
         v5("CurrentProgramSceneChanged", R"({"sceneName":"Scene 2"})"),
         [](const OBSStats& s) { return s.currentScene == "Scene 2"; }},
        {"second microphone muted",
         R"({"update-type":"SourceMuteStateChanged","sourceName":"Headset","muted":true,"rec-timecode":"00:00:00.000"})",
         v5("InputMuteStateChanged", R"({"inputName":"Headset","inputMuted":true})"),
         [](const OBSStats& s) { return s.mic2Mute && !s.mic1Mute && !s.desktopAudio1Mute; }},
        {"stream started", R"({"update-type":"StreamStarted"})",
         output("StreamStateChanged", "STARTED", true),
         [](const OBSStats& s) { return s.streaming && s.stream_timecode == "00:00:00"; }},
        {"recording started", R"({"update-type":"RecordingStarted"})",
         output("RecordStateChanged", "STARTED", true),
         [](const OBSStats& s) { return s.recording && s.rec_timecode == "00:00:00"; }},
        {"recording paused: still recording", R"({"update-type":"RecordingPaused"})",
         output("RecordStateChanged", "PAUSED", false),
         [](const OBSStats& s) { return s.recording; }},
        {"starting changes nothing yet", R"({"update-type":"StreamStarting"})",
         output("StreamStateChanged", "STARTING", false),
         [](const OBSStats& s) { return !s.streaming; }},
        {"current scene renamed",
         R"({"update-type":"SourceRenamed","previousName":"Scene 1","newName":"Intro","sourceType":"scene"})",
         v5("SceneNameChanged", R"({"oldSceneName":"Scene 1","sceneName":"Intro"})"),
         [](const OBSStats& s) {
             return s.currentScene == "Intro" && (*s.scenes)[0] == "Intro" &&
                    (*s.scenes)[1] == "Scene 2";
         }},
        {"microphone renamed",
         R"({"update-type":"SourceRenamed","previousName":"Mic/Aux","newName":"Voice","sourceType":"input"})",
         v5("InputNameChanged", R"({"oldInputName":"Mic/Aux","inputName":"Voice"})"),
         [](const OBSStats& s) { return s.mic1 == "Voice" && s.mic2 == "Headset"; }},
    };
}

TEST_F(ObsEventsTest, EachLinesFormOfAnEventMakesTheSameChangeAtOnce) {
    const OBSStats before = session->Stats();
    for (const auto& c : Cases()) {
        for (const std::string* message : {&c.v4, &c.v5}) {
            SCOPED_TRACE(std::string(c.name) + ": " + *message);
            // Every case starts from the polled record.
            Receive(R"({"message-id":"sstats","streaming":false,"recording":false,"status":"ok"})");
            Receive(
                R"({"message-id":"ssources","mic-1":"Mic/Aux","mic-2":"Headset","desktop-1":"Desktop Audio","desktop-2":"Desktop Audio 2","status":"ok"})");
            Receive(
                R"({"current-scene":"Scene 1","message-id":"slist","scenes":[{"name":"Scene 1"},{"name":"Scene 2"},{"name":"Scene 3"}],"status":"ok"})");
            for (auto name : {"Mic/Aux", "Headset", "Desktop Audio", "Desktop Audio 2"})
                Receive(R"({"message-id":"getmute","muted":false,"name":")" + std::string(name) +
                        R"(","status":"ok"})");
            const auto revision = session->EventRevision();
            Receive(*message);
            EXPECT_TRUE(c.check(session->Stats()));
            const OBSStats after = session->Stats();
            const bool changed = after.currentScene != before.currentScene || after.streaming ||
                                 after.recording || after.mic2Mute || after.mic1 != before.mic1;
            EXPECT_EQ(session->EventRevision() != revision, changed);
        }
    }
    // The polls stay the truth: the next reply overwrites what an event set.
    Receive(R"({"update-type":"StreamStarted"})");
    Receive(R"({"message-id":"sstats","streaming":false,"recording":false,"status":"ok"})");
    EXPECT_FALSE(session->Stats().streaming);
}

TEST_F(ObsEventsTest, TimecodesInEventsAreNeverRead) {
    Receive(
        R"({"message-id":"sstats","streaming":true,"recording":true,"stream-timecode":"00:10:00.000","rec-timecode":"00:05:00.000","status":"ok"})");
    // The 4.x compatibility server's timecodes in events: garbage. A start of an output that
    // already runs keeps the polled time.
    for (
        std::string e :
        {R"({"update-type":"SourceMuteStateChanged","sourceName":"Mic/Aux","muted":true,"rec-timecode":"00:00:00.000","stream-timecode":"99:99:99.999"})",
         R"({"update-type":"StreamStatus","streaming":true,"recording":true,"stream-timecode":"01:00:00.000","rec-timecode":"02:00:00.000"})",
         R"({"update-type":"RecordingStarted","rec-timecode":"00:00:00.000"})",
         R"({"update-type":"RecordingResumed","rec-timecode":"03:00:00.000"})"})
        Receive(e);
    OBSStats s = session->Stats();
    EXPECT_EQ(s.stream_timecode, "00:10:00");
    EXPECT_EQ(s.rec_timecode, "00:05:00");
    EXPECT_TRUE(s.mic1Mute);
}

TEST_F(ObsEventsTest, ListChangesAskForTheListOncePerDrain) {
    // Three scene events and two input events in one frame: one scene list, one special
    // sources request; the poll's own requests are not needed.
    for (std::string e :
         {std::string(R"({"update-type":"ScenesChanged"})"),
          V5("SceneCreated", R"({"sceneName":"New","isGroup":false})"),
          V5("SceneRemoved", R"({"sceneName":"Scene 3","isGroup":false})"),
          V5("InputCreated", R"({"inputName":"Mic 2","inputKind":"pulse_input_capture"})"),
          std::string(
              R"({"update-type":"SourceDestroyed","sourceName":"Old","sourceType":"input"})")})
        LastFake().Receive(e);
    Frame();
    EXPECT_EQ(SentOf("GetSceneList"), 1);
    EXPECT_EQ(SentOf("GetSpecialSources"), 1);
    EXPECT_EQ(LastFake().sent.size(), 2u);
    LastFake().sent.clear();
    Receive(V5("CurrentSceneCollectionChanged", R"({"sceneCollectionName":"Show"})", 2));
    EXPECT_EQ(SentOf("GetSceneList"), 1);
    EXPECT_EQ(SentOf("GetSpecialSources"), 1);
    // A filter or transition coming or going is none of the app's business.
    LastFake().sent.clear();
    Receive(R"({"update-type":"SourceCreated","sourceName":"Blur","sourceType":"filter"})");
    EXPECT_TRUE(LastFake().sent.empty());
}

TEST_F(ObsEventsTest, HostileEventDataChangesNothing) {
    const OBSStats before = session->Stats();
    const auto revision = session->EventRevision();
    const std::string hostile[] = {
        R"({"update-type":"SwitchScenes","scene-name":42})",
        R"({"update-type":"SwitchScenes"})",
        R"({"update-type":"SourceMuteStateChanged","sourceName":"Mic/Aux","muted":"true"})",
        R"({"update-type":"SourceMuteStateChanged","muted":true})",
        R"({"update-type":"SourceMuteStateChanged","sourceName":"Nobody","muted":true})",
        R"({"update-type":"SourceRenamed","previousName":"Mic/Aux","newName":null,"sourceType":"input"})",
        R"({"update-type":"SourceRenamed","previousName":"Scene 1","newName":"X","sourceType":7})",
        R"({"update-type":["StreamStarted"]})",
        // A reply is never an event, whatever else it carries.
        R"({"update-type":"StreamStarted","message-id":"x1","status":"ok"})",
        V5("CurrentProgramSceneChanged", R"({"sceneName":{"name":"Scene 2"}})"),
        V5("CurrentProgramSceneChanged", R"("Scene 2")"),
        V5("InputMuteStateChanged", R"({"inputName":"Mic/Aux","inputMuted":1})"),
        V5("StreamStateChanged", R"({"outputActive":true})"),
        V5("StreamStateChanged", R"({"outputActive":true,"outputState":true})"),
        V5("RecordStateChanged",
           R"({"outputActive":true,"outputState":"OBS_WEBSOCKET_OUTPUT_SOMETHING"})"),
        V5("SceneNameChanged", R"({"sceneName":"X"})"),
        R"({"op":5,"d":"CurrentProgramSceneChanged"})",
        R"({"op":"5","d":{"eventType":"ExitStarted"}})",
        R"({"op":5.5,"d":{"eventType":"ExitStarted","eventData":{}}})",
        R"({"op":5,"d":{"eventType":5,"eventData":{}}})",
        R"([{"update-type":"Exiting"}])",
    };
    for (const auto& text : hostile) Receive(text);
    OBSStats after = session->Stats();
    EXPECT_EQ(after.currentScene, before.currentScene);
    EXPECT_EQ(after.mic1, before.mic1);
    EXPECT_EQ(*after.scenes, *before.scenes);
    EXPECT_FALSE(after.streaming || after.recording || after.mic1Mute);
    EXPECT_EQ(session->EventRevision(), revision);
    EXPECT_TRUE(session->IsConnected());
    EXPECT_TRUE(LastFake().sent.empty());
    EXPECT_EQ(LastFake().disconnects, 0);
}

TEST_F(ObsEventsTest, ObsQuittingOnEitherLineIsReportedOnceBeforeTheClose) {
    for (std::string exiting :
         {std::string(R"({"update-type":"Exiting"})"), V5("ExitStarted", "{}", 1)}) {
        for (bool closedAtOnce : {false, true}) {
            SCOPED_TRACE(exiting + (closedAtOnce ? ", closed in the same frame" : ""));
            if (!session->IsConnected()) {
                session->ConnectToServer();
                LastFake().Open();
                Frame();
            }
            Receive(R"({"message-id":"sstats","streaming":false,"recording":false,"status":"ok"})");
            std::vector<std::string> order;
            Subscription watchExit(session->ObsExiting, [&] { order.push_back("exiting"); });
            Subscription watchClose(session->ConnectionClosed, [&] { order.push_back("closed"); });
            LastFake().Receive(exiting);
            // Queued behind the announcement: never handled once the close is noticed.
            LastFake().Receive(R"({"update-type":"StreamStarted"})");
            if (!closedAtOnce) Frame();
            LastFake().state = SocketState::Closed;  // OBS closes
            Frame();
            EXPECT_EQ(order, (std::vector<std::string>{"exiting", "closed"}));
            EXPECT_EQ(LastFake().disconnects, 0);
            EXPECT_EQ(session->client(), nullptr);
            EXPECT_EQ(session->Stats().streaming, !closedAtOnce);
        }
    }
    EXPECT_EQ(Logged("OBS is shutting down"), 4);
}

}  // namespace
}  // namespace tally::test
