// OBS's pushed events on both lines, through the session's drain: each line's form of an event
// makes the same change to the stats; list changes ask OBS for the list once per drain;
// timecodes in events are never read; hostile event data changes nothing; OBS quitting closes.
#include <gtest/gtest.h>

#include <map>

#include "SessionFixture.h"

namespace tally::test {
namespace {

// Drives a session over a fake socket: text is queued on the fake, a frame makes the session
// handle it, and the checks read the stats, the event revision and the requests the fake recorded.
// Tests start from a connected session that has already taken in poll replies for the sources and
// scenes, so an event is judged by how it departs from that record. The derived studio fixture
// adds states that must be marked as watched before their events count, and a second set of poll
// replies. Messages run through the real handling order, so poll replies have to come before the
// event under test, and the revision has to be read between the two.
class ObsEventsTest : public ::testing::Test, public SessionFixture {
protected:
    // Order matters: the fakes go in before connecting, the fake socket is opened after, and a
    // frame must run before the session reports itself connected.
    void SetUp() override {
        UseFakes();
        session->ConnectToServer();
        LastFake().Open();
        Frame();
        // A fatal assertion, so a failed connection ends the setup here and no replies are fed to
        // a session that is not connected.
        ASSERT_TRUE(session->IsConnected());
        // What the polls reported: two microphones, two desktop sources, three scenes.
        Receive(
            R"({"message-id":"ssources","mic-1":"Mic/Aux","mic-2":"Headset","desktop-1":"Desktop Audio","desktop-2":"Desktop Audio 2","status":"ok"})");
        Receive(
            R"({"current-scene":"Scene 1","message-id":"slist","scenes":[{"name":"Scene 1"},{"name":"Scene 2"},{"name":"Scene 3"}],"status":"ok"})");
        // Drops whatever was sent while connecting, so a test that counts requests starts from
        // zero.
        LastFake().sent.clear();
    }
    // One message, handled at the next frame.
    void Receive(const std::string& text) {
        // The fake only queues the text; the frame makes the session read it. Tests that need
        // several messages in one drain call the fake directly instead.
        LastFake().Receive(text);
        Frame();
    }
    // Counts the sent messages whose text holds the exact pair, quotes included, so a longer
    // request name that merely begins the same does not match. The search expects no space after
    // the colon, and a message counts once at most.
    int SentOf(std::string_view requestType) const {
        int n = 0;
        for (const auto& s : fakes.back()->sent)
            n += s.find("\"request-type\":\"" + std::string(requestType) + "\"") !=
                 std::string::npos;
        return n;
    }
    // The data is pasted in as raw JSON, so a caller can pass an object, a bare string or
    // something of the wrong type. V5("ExitStarted", "{}", 1) gives
    // {"op":5,"d":{"eventType":"ExitStarted","eventIntent":1,"eventData":{}}}.
    static std::string V5(std::string_view type, std::string_view data, int intent = 4) {
        return R"({"op":5,"d":{"eventType":")" + std::string(type) + R"(","eventIntent":)" +
               std::to_string(intent) + R"(,"eventData":)" + std::string(data) + "}}";
    }
};

// Both lines' form of one event, and what the stats read afterwards.
struct Case {
    // Goes into the trace, so a failure names the case as well as the message.
    const char* name;
    std::string v4;
    std::string v5;
    // Sees only the record after the event, so it relies on the test having restored the polled
    // record first.
    std::function<bool(const OBSStats&)> check;
};

// Builds the table for the test below. It has its own wrapper for 5.x events because V5 is a
// protected member of the fixture, out of reach of a free function.
std::vector<Case> Cases() {
    auto v5 = [](std::string_view type, std::string_view data) {
        return R"({"op":5,"d":{"eventType":")" + std::string(type) +
               R"(","eventIntent":64,"eventData":)" + std::string(data) + "}}";
    };
    // Builds the data of an output event from the last part of its state name: "STARTED" with true
    // gives {"outputActive":true,"outputState":"OBS_WEBSOCKET_OUTPUT_STARTED"}. The flag and the
    // state are separate arguments because they need not agree: a paused recording is sent as not
    // active.
    auto output = [&](std::string_view type, std::string_view state, bool active) {
        return v5(type, R"({"outputActive":)" + std::string(active ? "true" : "false") +
                            R"(,"outputState":"OBS_WEBSOCKET_OUTPUT_)" + std::string(state) +
                            R"("})");
    };
    // Cases start with streaming and recording off. The pause case therefore expects the event
    // itself to turn recording on, although its 5.x form says outputActive is false; the starting
    // case expects the same kind of false flag to leave streaming off.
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
             // A rename has to reach both the current scene and the entry in the list, in its old
             // place and without touching its neighbour.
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
    // Taken once, from the setup's record: Scene 1 and Mic/Aux. Every run below is put back to
    // that record, so this one copy serves them all.
    const OBSStats before = session->Stats();
    for (const auto& c : Cases()) {
        // The 4.x and 5.x texts go through identical steps, so a difference between the lines
        // shows up as a failure of one of them.
        for (const std::string* message : {&c.v4, &c.v5}) {
            SCOPED_TRACE(std::string(c.name) + ": " + *message);
            // Every case starts from the polled record.
            Receive(R"({"message-id":"sstats","streaming":false,"recording":false,"status":"ok"})");
            // Undoes the microphone rename of an earlier run. It comes before the mute replies
            // because those identify their source by name.
            Receive(
                R"({"message-id":"ssources","mic-1":"Mic/Aux","mic-2":"Headset","desktop-1":"Desktop Audio","desktop-2":"Desktop Audio 2","status":"ok"})");
            Receive(
                R"({"current-scene":"Scene 1","message-id":"slist","scenes":[{"name":"Scene 1"},{"name":"Scene 2"},{"name":"Scene 3"}],"status":"ok"})");
            // The sources reply carries no mute state, so the mute that an earlier case set on
            // Headset has to be cleared by a reply for each name.
            for (auto name : {"Mic/Aux", "Headset", "Desktop Audio", "Desktop Audio 2"})
                Receive(R"({"message-id":"getmute","muted":false,"name":")" + std::string(name) +
                        R"(","status":"ok"})");
            // Read after the replies above, so that only the event can account for a difference.
            const auto revision = session->EventRevision();
            Receive(*message);
            EXPECT_TRUE(c.check(session->Stats()));
            const OBSStats after = session->Stats();
            // Works out from the stats whether the event did anything. Streaming, recording and
            // the mute need no comparison because the replies above set them to false: after
            // "stream started" streaming is true, so changed is true; after "starting" nothing
            // differs and it is false.
            const bool changed = after.currentScene != before.currentScene || after.streaming ||
                                 after.recording || after.mic2Mute || after.mic1 != before.mic1;
            // Checks both directions: a change must move the revision, and an event without effect
            // must leave it alone.
            EXPECT_EQ(session->EventRevision() != revision, changed);
        }
    }
    // The polls stay the truth: the next reply overwrites what an event set.
    Receive(R"({"update-type":"StreamStarted"})");
    Receive(R"({"message-id":"sstats","streaming":false,"recording":false,"status":"ok"})");
    EXPECT_FALSE(session->Stats().streaming);
}

TEST_F(ObsEventsTest, TimecodesInEventsAreNeverRead) {
    // Both outputs are already running, ten and five minutes in. The stats keep the time without
    // its milliseconds, so 00:10:00.000 is read back as 00:10:00.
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
    // The mute event's 99:99:99 or the status event's 01:00:00 would show here if either were
    // taken over.
    EXPECT_EQ(s.stream_timecode, "00:10:00");
    // Three events offered another recording time: 02:00:00, 00:00:00 and 03:00:00. The zero
    // matters most, since a start from a stopped state does set the time to zero.
    EXPECT_EQ(s.rec_timecode, "00:05:00");
    // Shows that the mute event was applied, so its timecodes were ignored and not the whole
    // message.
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
    // The five events were queued on the fake without a frame in between, so this one frame drains
    // them together. The fixture's Receive would have drained after each event and hidden whether
    // the requests are merged.
    Frame();
    EXPECT_EQ(SentOf("GetSceneList"), 1);
    EXPECT_EQ(SentOf("GetSpecialSources"), 1);
    // The total catches a request of some other type, which the two counts above would miss.
    EXPECT_EQ(LastFake().sent.size(), 2u);
    LastFake().sent.clear();
    // A new scene collection brings other scenes and other sources, so a single event has to ask
    // for both lists.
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
    // Compared as well as the fields: it would also reveal a change that a later message in the
    // list happened to undo.
    const auto revision = session->EventRevision();
    // Covers missing fields, wrong types and wrong nesting. Values that could be converted must
    // not be: the text "true" and the number 1 are no mute flag, and an op of "5" or 5.5 is not 5.
    // An output event needs a known state name too; outputActive alone starts nothing.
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
    // The messages run one after another with no reset, so the checks below judge their combined
    // effect.
    for (const auto& text : hostile) Receive(text);
    OBSStats after = session->Stats();
    EXPECT_EQ(after.currentScene, before.currentScene);
    EXPECT_EQ(after.mic1, before.mic1);
    // Compares the names in the lists, through the dereference, and not the handles that hold
    // them. Both are set because the setup's scene list reply filled them.
    EXPECT_EQ(*after.scenes, *before.scenes);
    EXPECT_FALSE(after.streaming || after.recording || after.mic1Mute);
    EXPECT_EQ(session->EventRevision(), revision);
    EXPECT_TRUE(session->IsConnected());
    // Bad data must not make the session ask OBS for anything either, such as a fresh list.
    EXPECT_TRUE(LastFake().sent.empty());
    // The session does not hang up on a peer because of a malformed event.
    EXPECT_EQ(LastFake().disconnects, 0);
}

// Runs each line's announcement with two timings: the close seen a frame later, and the close seen
// in the same frame as the announcement.
TEST_F(ObsEventsTest, ObsQuittingOnEitherLineIsReportedOnceBeforeTheClose) {
    for (std::string exiting :
         {std::string(R"({"update-type":"Exiting"})"), V5("ExitStarted", "{}", 1)}) {
        for (bool closedAtOnce : {false, true}) {
            SCOPED_TRACE(exiting + (closedAtOnce ? ", closed in the same frame" : ""));
            // The first run uses the setup's connection. Each later one finds the session closed
            // by the run before, and after reconnecting LastFake() is the new socket.
            if (!session->IsConnected()) {
                session->ConnectToServer();
                LastFake().Open();
                Frame();
            }
            // Puts streaming back to false, since a run that handled the queued StreamStarted
            // leaves it true and the last check of the loop reads it.
            Receive(R"({"message-id":"sstats","streaming":false,"recording":false,"status":"ok"})");
            // Declared before the two subscriptions, so it is destroyed after them and outlives
            // the handlers that write to it.
            std::vector<std::string> order;
            Subscription watchExit(session->ObsExiting, [&] { order.push_back("exiting"); });
            Subscription watchClose(session->ConnectionClosed, [&] { order.push_back("closed"); });
            LastFake().Receive(exiting);
            // Queued behind the announcement: never handled once the close is noticed.
            LastFake().Receive(R"({"update-type":"StreamStarted"})");
            // With this frame both queued messages are handled while the socket is still open.
            // Without it they are still waiting when the state turns to closed.
            if (!closedAtOnce) Frame();
            LastFake().state = SocketState::Closed;  // OBS closes
            Frame();
            // Comparing the whole list checks order and number together: a repeated or missing
            // signal fails just as a swapped pair does.
            EXPECT_EQ(order, (std::vector<std::string>{"exiting", "closed"}));
            // OBS closed the socket, so the session has no disconnect of its own to make.
            EXPECT_EQ(LastFake().disconnects, 0);
            EXPECT_EQ(session->client(), nullptr);
            // With a frame in between, the StreamStarted behind the announcement was handled and
            // streaming is true. When the close came at once it was dropped, yet the announcement
            // itself was still reported.
            EXPECT_EQ(session->Stats().streaming, !closedAtOnce);
        }
    }
    // Two announcements times two timings make four runs, with one log line for each.
    EXPECT_EQ(Logged("OBS is shutting down"), 4);
}

// The studio controls' events. What the studio polls reported: a recording that runs, studio
// mode on with Scene 2 in the preview, replay buffer and virtual camera off, and Scene 1's
// three items with their ids.
class ObsStudioEventsTest : public ObsEventsTest {
protected:
    void WatchStudio() {
        session->Watch(WatchedState::ReplayBuffer);
        session->Watch(WatchedState::VirtualCam);
        session->Watch(WatchedState::StudioMode);
        session->Watch(WatchedState::SceneItems, "Scene 1");
        // Marks last through the poll that follows them and lapse at the next poll without a new
        // mark. The tests that use this helper send no further watched polls, so their states stay
        // watched to the end.
        session->SendWatchedPolls();
        // The polls just sent are requests too; clearing them lets a test check that events send
        // none.
        LastFake().sent.clear();
    }
    void PollStudio() {
        Receive(
            R"({"message-id":"sstats","streaming":false,"recording":true,"recording-paused":false,"rec-timecode":"00:01:00.000","status":"ok"})");
        Receive(R"({"message-id":"replaystatus","isReplayBufferActive":false,"status":"ok"})");
        Receive(R"({"message-id":"vcamstatus","isVirtualCam":false,"status":"ok"})");
        Receive(R"({"message-id":"studio","studio-mode":true,"status":"ok"})");
        // Follows the studio mode reply, because a preview scene is kept only while studio mode is
        // on.
        Receive(R"({"message-id":"preview","name":"Scene 2","status":"ok"})");
        // Items 1, 2 and 3 are shown, shown and hidden, which the tests below take as the
        // unchanged state.
        Receive(
            R"({"message-id":"sceneitems","sceneName":"Scene 1","sceneItems":[{"itemId":1,"sourceName":"Scene 1 Color","render":true},{"itemId":2,"sourceName":"Camera","render":true},{"itemId":3,"sourceName":"Logo","render":false}],"status":"ok"})");
    }
    // Scene 1's items shown, in order.
    std::vector<bool> Shown() const {
        std::vector<bool> shown;
        // The local copy holds the items for the whole loop below.
        OBSStats s = session->Stats();
        // Before the first items reply there may be no map or no entry for the scene, and at()
        // throws on a missing key. The result is then empty, which differs from three hidden
        // items.
        if (s.sceneItems && s.sceneItems->contains("Scene 1"))
            for (const SceneItem& item : s.sceneItems->at("Scene 1")) shown.push_back(item.visible);
        return shown;
    }
    // Everything a studio button shows, to compare records.
    std::string Studio() const {
        OBSStats s = session->Stats();
        std::string shown;
        for (bool v : Shown()) shown += v ? "1" : "0";
        // Flags print as 1 or 0 and a missing value as a dash. After WatchStudio and PollStudio,
        // with no replay saved, the text is 100001Scene 200:01:00110: recording on, studio mode
        // on, preview Scene 2, the time, then the three items.
        return std::to_string(s.recording) + std::to_string(s.recordingPaused) +
               std::to_string(s.replayBuffer) + std::to_string(s.replaySaves) +
               std::to_string(s.virtualCam) + std::to_string(s.studioMode) +
               s.previewScene.value_or("-") + s.rec_timecode.value_or("-") + shown;
    }
};

TEST_F(ObsStudioEventsTest, EachLinesFormOfAStudioEventMakesTheSameChangeAtOnce) {
    struct StudioCase {
        const char* name;
        std::string polled;  // a reply before the event, where the case needs another start
        std::string v4;
        std::string v5;
        // Tests the fields of the case itself. The two item cases return true here because their
        // result is looked up in the shown table instead.
        std::function<bool(const OBSStats&)> check;
        // Whether the event must move the revision. It is false for the cases where the event has
        // to be ignored.
        bool changes = true;
    };
    auto output = [](std::string_view type, std::string_view state, bool active) {
        return V5(type,
                  R"({"outputActive":)" + std::string(active ? "true" : "false") +
                      R"(,"outputState":"OBS_WEBSOCKET_OUTPUT_)" + std::string(state) + R"("})",
                  64);
    };
    const StudioCase cases[] = {
        {"recording paused", "", R"({"update-type":"RecordingPaused"})",
         output("RecordStateChanged", "PAUSED", false),
         [](const OBSStats& s) {
             // The time must stay as polled while paused, even though the 5.x form reports the
             // output as not active.
             return s.recording && s.recordingPaused && s.rec_timecode == "00:01:00";
         }},
        {"recording resumed",
         R"({"message-id":"sstats","recording":true,"recording-paused":true,"rec-timecode":"00:01:00.000","status":"ok"})",
         R"({"update-type":"RecordingResumed","rec-timecode":"09:00:00.000"})",
         output("RecordStateChanged", "RESUMED", true),
         [](const OBSStats& s) {
             // The 4.x form carries 09:00:00, which must not replace the polled minute.
             return s.recording && !s.recordingPaused && s.rec_timecode == "00:01:00";
         }},
        {"recording stopped while paused",
         R"({"message-id":"sstats","recording":true,"recording-paused":true,"status":"ok"})",
         R"({"update-type":"RecordingStopped"})", output("RecordStateChanged", "STOPPED", false),
         [](const OBSStats& s) { return !s.recording && !s.recordingPaused; }},
        {"replay buffer started", "", R"({"update-type":"ReplayStarted"})",
         output("ReplayBufferStateChanged", "STARTED", true),
         [](const OBSStats& s) { return s.replayBuffer; }},
        {"replay buffer starting changes nothing yet", "", R"({"update-type":"ReplayStarting"})",
         output("ReplayBufferStateChanged", "STARTING", false),
         [](const OBSStats& s) { return !s.replayBuffer; }, false},
        {"virtual camera started", "", R"({"update-type":"VirtualCamStarted"})",
         output("VirtualcamStateChanged", "STARTED", true),
         [](const OBSStats& s) { return s.virtualCam; }},
        {"studio mode off forgets the preview", "",
         R"({"update-type":"StudioModeSwitched","new-state":false})",
         V5("StudioModeStateChanged", R"({"studioModeEnabled":false})", 1024),
         [](const OBSStats& s) { return !s.studioMode && !s.previewScene; }},
        {"preview scene changed", "",
         R"({"update-type":"PreviewSceneChanged","scene-name":"Scene 3","sources":[]})",
         V5("CurrentPreviewSceneChanged", R"({"sceneName":"Scene 3"})"),
         [](const OBSStats& s) { return s.studioMode && s.previewScene == "Scene 3"; }},
        {"no preview outside studio mode",
         R"({"message-id":"studio","studio-mode":false,"status":"ok"})",
         R"({"update-type":"PreviewSceneChanged","scene-name":"Scene 3","sources":[]})",
         V5("CurrentPreviewSceneChanged", R"({"sceneName":"Scene 3"})"),
         [](const OBSStats& s) { return !s.previewScene; }, false},
        {"camera hidden (by its id)", "",
         R"({"update-type":"SceneItemVisibilityChanged","scene-name":"Scene 1","item-name":"Camera","item-id":2,"item-visible":false})",
         V5("SceneItemEnableStateChanged",
            R"({"sceneItemEnabled":false,"sceneItemId":2,"sceneName":"Scene 1"})", 128),
         [](const OBSStats&) { return true; }},
        {"logo shown (4.x by its name)", "",
         R"({"update-type":"SceneItemVisibilityChanged","scene-name":"Scene 1","item-name":"Logo","item-visible":true})",
         V5("SceneItemEnableStateChanged",
            R"({"sceneItemEnabled":true,"sceneItemId":3,"sceneName":"Scene 1"})", 128),
         [](const OBSStats&) { return true; }},
    };
    // The keys must match the case names letter for letter, since a case not found here is
    // expected to leave the items alone. Hiding the camera turns 110 into 100; showing the logo
    // turns it into 111.
    const std::map<std::string, std::vector<bool>> shown = {
        {"camera hidden (by its id)", {true, false, false}},
        {"logo shown (4.x by its name)", {true, true, true}},
    };
    // Done once, before the loop: poll replies and events do not use up the marks, only further
    // watched polls do.
    WatchStudio();
    for (const auto& c : cases) {
        std::string after[2];
        for (int line = 0; line < 2; ++line) {
            const std::string& message = line == 0 ? c.v4 : c.v5;
            SCOPED_TRACE(std::string(c.name) + ": " + message);
            // Repeated for each line, so the 5.x form does not start from what the 4.x form has
            // just changed.
            PollStudio();
            // Overrides part of the common record, so it has to come after PollStudio and before
            // the revision is read.
            if (!c.polled.empty()) Receive(c.polled);
            const auto revision = session->EventRevision();
            Receive(message);
            EXPECT_TRUE(c.check(session->Stats()));
            auto it = shown.find(c.name);
            const std::vector<bool> unchanged{true, true, false};
            // Checked for every case, so an output or studio mode event that disturbed the scene
            // items would fail too.
            EXPECT_EQ(Shown(), it != shown.end() ? it->second : unchanged);
            EXPECT_EQ(session->EventRevision() != revision, c.changes);
            after[line] = Studio();
        }
        // Compares the full records of both lines, which catches a side effect that the case's own
        // check does not look at.
        EXPECT_EQ(after[0], after[1]) << c.name;
    }
    // Covers the whole table: these events carry all that the stats need, so none of them leads to
    // a request.
    EXPECT_TRUE(LastFake().sent.empty());
    // The polls stay the truth.
    Receive(R"({"update-type":"StudioModeSwitched","new-state":false})");
    Receive(R"({"message-id":"studio","studio-mode":true,"status":"ok"})");
    EXPECT_TRUE(session->Stats().studioMode);
}

TEST_F(ObsStudioEventsTest, AStudioEventChangesOnlyWhatAButtonWatches) {
    // WatchStudio is left out on purpose: the replies give a record to compare with, but no studio
    // state is marked.
    PollStudio();
    const std::string before = Studio();
    const auto revision = session->EventRevision();
    // No studio button on the grid: nothing keeps these current, and a scene button must go on
    // switching the program scene, whatever OBS's studio mode does.
    for (std::string e :
         {std::string(R"({"update-type":"StudioModeSwitched","new-state":false})"),
          V5("CurrentPreviewSceneChanged", R"({"sceneName":"Scene 3"})"),
          std::string(R"({"update-type":"ReplayStarted"})"),
          V5("VirtualcamStateChanged",
             R"({"outputActive":true,"outputState":"OBS_WEBSOCKET_OUTPUT_STARTED"})"),
          V5("ReplayBufferSaved", R"({"savedReplayPath":"/videos/Replay.mkv"})"),
          V5("SceneItemEnableStateChanged",
             R"({"sceneItemEnabled":false,"sceneItemId":2,"sceneName":"Scene 1"})")})
        Receive(e);
    EXPECT_EQ(Studio(), before);
    // An ignored event must not count as a change either.
    EXPECT_EQ(session->EventRevision(), revision);
    // The pause comes with the streaming status every grid polls.
    Receive(R"({"update-type":"RecordingPaused"})");
    EXPECT_TRUE(session->Stats().recordingPaused);

    // A studio-mode button shown: its events apply, the others' still do not.
    session->Watch(WatchedState::StudioMode);
    // The mark takes effect at once, before any watched poll has been sent.
    Receive(R"({"update-type":"StudioModeSwitched","new-state":false})");
    Receive(R"({"update-type":"ReplayStarted"})");
    EXPECT_FALSE(session->Stats().studioMode);
    EXPECT_FALSE(session->Stats().replayBuffer);
    // Still watched through the poll that follows, no longer once a poll went by unmarked.
    session->SendWatchedPolls();
    Receive(R"({"update-type":"StudioModeSwitched","new-state":true})");
    // This poll was the first since the mark, so the state is still watched and the event turns
    // studio mode back on.
    EXPECT_TRUE(session->Stats().studioMode);
    // The second poll with no new mark in between, so the watch ends here.
    session->SendWatchedPolls();
    Receive(R"({"update-type":"StudioModeSwitched","new-state":false})");
    // Still true from the event before: the last one, which said false, was ignored.
    EXPECT_TRUE(session->Stats().studioMode);
}

// Follows the count of confirmed saves through each kind of message: 1 after the plain reply,
// still 1 after the bridge's, 2 and 3 after the events, still 3 after the error. The exact numbers
// hold because the test framework builds a new fixture for each test.
TEST_F(ObsStudioEventsTest, ASavedReplayIsConfirmedByOBSsReportOfTheFile) {
    WatchStudio();
    PollStudio();
    // 4.x reports no saved file: its reply confirms the save.
    Receive(R"({"message-id":"replaysave","status":"ok"})");
    EXPECT_EQ(session->Stats().replaySaves, 1);
    // The 5.x bridge's reply only says OBS started saving; the event says it wrote the file.
    Receive(R"({"confirmed-by-event":true,"message-id":"replaysave","status":"ok"})");
    // If the marked reply counted as well, one save on the 5.x line would be counted twice, once
    // here and once at the event.
    EXPECT_EQ(session->Stats().replaySaves, 1);
    Receive(V5("ReplayBufferSaved", R"({"savedReplayPath":"/videos/Replay 1.mkv"})", 64));
    EXPECT_EQ(session->Stats().replaySaves, 2);
    // A save made at OBS (its hotkey) is a saved replay too.
    Receive(V5("ReplayBufferSaved", R"({"savedReplayPath":"/videos/Replay 2.mkv"})", 64));
    EXPECT_EQ(session->Stats().replaySaves, 3);
    Receive(R"({"error":"replay buffer not active","message-id":"replaysave","status":"error"})");
    EXPECT_EQ(session->Stats().replaySaves, 3);
}

TEST_F(ObsStudioEventsTest, HostileStudioEventDataChangesNothing) {
    // Without the marks these events would be ignored for not being watched, and the test would
    // say nothing about their data.
    WatchStudio();
    PollStudio();
    const std::string before = Studio();
    const auto revision = session->EventRevision();
    // The camera is shown at the start, so a hide applied by mistake would be visible. An id of
    // the wrong type must not fall back to the valid name beside it, 2.5 must not be cut to 2, and
    // 1e300 fits no integer type, so it has to be rejected before any conversion. A saved replay
    // without a path as text is no confirmation.
    const std::string hostile[] = {
        R"({"update-type":"StudioModeSwitched"})",
        R"({"update-type":"StudioModeSwitched","new-state":"false"})",
        R"({"update-type":"PreviewSceneChanged","scene-name":null})",
        R"({"update-type":"SceneItemVisibilityChanged","scene-name":"Scene 1","item-name":"Camera","item-visible":0})",
        R"({"update-type":"SceneItemVisibilityChanged","scene-name":"Scene 1","item-visible":false})",
        R"({"update-type":"SceneItemVisibilityChanged","scene-name":"Scene 1","item-name":"Camera","item-id":"2","item-visible":false})",
        R"({"update-type":"SceneItemVisibilityChanged","item-name":"Camera","item-id":2,"item-visible":false})",
        R"({"update-type":"SceneItemVisibilityChanged","scene-name":"Scene 9","item-name":"Camera","item-visible":false})",
        R"({"update-type":"ReplayStarted","message-id":"x1","status":"ok"})",
        V5("StudioModeStateChanged", R"({"studioModeEnabled":0})"),
        V5("StudioModeStateChanged", R"({})"),
        V5("CurrentPreviewSceneChanged", R"({"sceneName":["Scene 3"]})"),
        V5("SceneItemEnableStateChanged",
           R"({"sceneItemEnabled":false,"sceneItemId":"2","sceneName":"Scene 1"})"),
        V5("SceneItemEnableStateChanged",
           R"({"sceneItemEnabled":false,"sceneItemId":2.5,"sceneName":"Scene 1"})"),
        V5("SceneItemEnableStateChanged",
           R"({"sceneItemEnabled":false,"sceneItemId":99,"sceneName":"Scene 1"})"),
        V5("SceneItemEnableStateChanged",
           R"({"sceneItemEnabled":false,"sceneItemId":1e300,"sceneName":"Scene 1"})"),
        V5("SceneItemEnableStateChanged", R"({"sceneItemEnabled":false,"sceneItemId":2})"),
        V5("SceneItemEnableStateChanged",
           R"({"sceneItemEnabled":"no","sceneItemId":2,"sceneName":"Scene 1"})"),
        V5("ReplayBufferStateChanged", R"({"outputActive":true})"),
        V5("ReplayBufferStateChanged", R"({"outputActive":true,"outputState":1})"),
        V5("ReplayBufferSaved", R"({})"),
        V5("ReplayBufferSaved", R"({"savedReplayPath":5})"),
        V5("VirtualcamStateChanged",
           R"({"outputActive":true,"outputState":"OBS_WEBSOCKET_OUTPUT_PAUSED"})"),
        R"({"op":5,"d":{"eventType":"StudioModeStateChanged","eventData":false}})",
    };
    for (const auto& text : hostile) Receive(text);
    EXPECT_EQ(Studio(), before);
    // Also catches an event that left the record as it was but was still counted as a change.
    EXPECT_EQ(session->EventRevision(), revision);
    EXPECT_TRUE(session->IsConnected());
    EXPECT_TRUE(LastFake().sent.empty());
}

}  // namespace
}  // namespace tally::test
