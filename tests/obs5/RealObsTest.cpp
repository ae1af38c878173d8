// The session against a real OBS Studio (its 5.x server), in a network namespace with only
// loopback: started by scripts/real-obs/test.sh, which puts the ports in the environment.
// Without them (an ordinary test run) these tests skip and say so.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "link/JsonRead.h"
#include "link/MixerModel.h"
#include "link/ObsProtocolClient.h"
#include "link/PreviewImage.h"
#include "link/SessionFixture.h"
#include "link/StreamHealth.h"
#include "link/WsClient.h"
#ifdef TALLY_QT_DECODER
#include "platform/qt/QtImageDecoder.h"
#endif

namespace tally::test {
namespace {

using C = OBSServerCommands;

double SteadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::optional<std::string> Env(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? std::optional<std::string>(value) : std::nullopt;
}

class RealObsTest : public ::testing::Test, public SessionFixture {
protected:
    void SetUp() override {
        if (!Env("TALLY_OBS_PORT") || !Env("TALLY_OBS_PASSWORD_PORT") || !Env("TALLY_OBS_PASSWORD"))
            GTEST_SKIP() << "no real OBS Studio here: run scripts/real-obs/test.sh (it starts one "
                            "in a network "
                            "namespace with only loopback)";
        session->useLocalhost = false;
        session->hostIP = "127.0.0.1";
    }
    void Target(const char* portVariable, std::optional<std::string> password) {
        session->port = std::stoi(*Env(portVariable));
        session->password = std::move(password);
    }
    bool Connect() {
        int before = opened + failed + closed;
        session->ConnectToServer();
        EXPECT_TRUE(PumpUntil([&] { return opened + failed + closed > before; }, 10));
        return session->IsConnected();
    }
    // A real OBS answers more slowly than obs-sim.
    bool PollUntil(const std::function<bool(const OBSStats&)>& check, double seconds = 10) {
        return SessionFixture::PollUntil(check, seconds);
    }
    void Disconnect() {
        session->Disconnect();
        PumpUntil([&] { return session->client() == nullptr; });
    }
    static bool Populated(const OBSStats& s) {
        return s.scenes && s.currentScene && s.mic1 && s.desktopAudio1 && s.fps > 0;
    }
};

TEST_F(RealObsTest, PollsStreamsRecordsMutesAndSwitchesScenes) {
    Target("TALLY_OBS_PORT", std::nullopt);
    ASSERT_TRUE(Connect()) << session->ErrorDescription().value_or("");
    EXPECT_EQ(static_cast<ObsProtocolClient*>(session->client())->Protocol(), ObsProtocol::V5);

    ASSERT_TRUE(PollUntil(Populated));
    OBSStats s = session->Stats();
    // The order of OBS's own scene list, top first (its 5.x server lists it bottom-up).
    EXPECT_EQ(*s.scenes,
              (std::vector<std::optional<std::string>>{"Scene 1", "Scene 2", "Scene 3"}));
    EXPECT_EQ(s.currentScene, "Scene 1");
    EXPECT_EQ(s.mic1, "Mic/Aux");
    EXPECT_EQ(s.desktopAudio1, "Desktop Audio");
    EXPECT_FALSE(s.mic2 || s.mic3 || s.desktopAudio2);
    // OBS renders at 30 fps here and reports the rate it reached, which a busy machine lowers.
    EXPECT_GT(s.fps, 5.0f);
    EXPECT_LE(s.fps, 30.5f);
    EXPECT_FALSE(s.streaming || s.recording);

    // To the RTMP server on loopback.
    StreamHealth health;
    Subscription watch(session->MessageReceived,
                       [&](const std::string& message) { health.Read(message, SteadyNow()); });
    session->SendCommand(C::StartStreaming, "");
    EXPECT_TRUE(PollUntil([](const OBSStats& st) { return st.streaming && st.stream_timecode; }));
    // The stream's health from the bridge's streaming status: bytes over time give a bitrate.
    EXPECT_TRUE(PollUntil([&](const OBSStats&) { return health.Current().kbps > 0; }, 5));
    EXPECT_TRUE(health.Current().congestion.has_value());
    EXPECT_GT(health.Current().totalFrames, 0);
    std::cout << "real-obs: streaming at " << health.Current().kbps.value_or(0) << " kb/s, "
              << health.Current().droppedFrames << " of " << health.Current().totalFrames
              << " frames dropped\n";
    session->SendCommand(C::StopStreaming, "");
    EXPECT_TRUE(PollUntil([](const OBSStats& st) { return !st.streaming; }));

    session->SendCommand(C::StartRecording, "");
    EXPECT_TRUE(PollUntil([](const OBSStats& st) { return st.recording && st.rec_timecode; }));
    session->SendCommand(C::StopRecording, "");
    EXPECT_TRUE(PollUntil([](const OBSStats& st) { return !st.recording; }));
    if (auto dir = Env("TALLY_OBS_RECORD_DIR")) {
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(*dir))
            files += entry.is_regular_file();
        EXPECT_GE(files, 1) << "no recording in " << *dir;
    }

    session->SendCommand(C::MicMute, "Mic/Aux");
    session->SendCommand(C::DesktopAudioMute, "");
    EXPECT_TRUE(PollUntil([](const OBSStats& st) { return st.mic1Mute && st.desktopAudio1Mute; }));
    session->SendCommand(C::MicUnmute, "Mic/Aux");
    session->SendCommand(C::DesktopAudioUnmute, "");
    EXPECT_TRUE(
        PollUntil([](const OBSStats& st) { return !st.mic1Mute && !st.desktopAudio1Mute; }));

    session->SendCommand(C::SetCurrentScene, "Scene 2");
    EXPECT_TRUE(PollUntil([](const OBSStats& st) { return st.currentScene == "Scene 2"; }));
    session->SendCommand(C::SetCurrentScene, "Scene 1");
    EXPECT_TRUE(PollUntil([](const OBSStats& st) { return st.currentScene == "Scene 1"; }));

    EXPECT_TRUE(session->IsConnected());
    EXPECT_EQ(closed + failed, 0);
    Disconnect();
    EXPECT_EQ(closed, 1);
}

// A second client changes OBS; the session learns of it from OBS's events alone: it sends
// nothing, and no reply to it arrives, while the change shows.
TEST_F(RealObsTest, AChangeByASecondClientShowsWithoutAPoll) {
    Target("TALLY_OBS_PORT", std::nullopt);
    ASSERT_TRUE(Connect()) << session->ErrorDescription().value_or("");
    ASSERT_TRUE(PollUntil(Populated));
    for (int i = 0; i < 100; ++i) {  // the last poll's replies
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    int replies = 0;
    std::vector<std::string> received;
    session->MessageReceived.Add([&](const std::string& m) {
        replies += m.find("\"message-id\"") != std::string::npos;
        received.push_back(m.substr(0, 300));
    });

    auto other = MakeObsClient("ws://127.0.0.1:" + *Env("TALLY_OBS_PORT"), std::nullopt,
                               platform.log, platform.dispatcher, platform.clock);
    bool open = false;
    other->ConnectionOpened.Add([&] { open = true; });
    other->Connect();
    ASSERT_TRUE(PumpUntil([&] { return open; }, 10));
    auto send = [&](const std::string& request) {
        other->Send(request);
        std::string drop;
        while (other->receiveQueue().try_dequeue(drop)) {
        }
    };
    auto shows = [&](const std::function<bool(const OBSStats&)>& check) {
        return PumpUntil([&] { return check(session->Stats()); }, 10);
    };
    send(R"({"scene-name":"Scene 2","request-type":"SetCurrentScene","message-id":"o1"})");
    send(R"({"source":"Mic/Aux","mute":true,"request-type":"SetMute","message-id":"o2"})");
    EXPECT_TRUE(shows([](const OBSStats& s) { return s.currentScene == "Scene 2" && s.mic1Mute; }));
    send(R"({"request-type":"StartRecording","message-id":"o3"})");
    EXPECT_TRUE(shows([](const OBSStats& s) { return s.recording; }));
    send(R"({"request-type":"StopRecording","message-id":"o4"})");
    EXPECT_TRUE(shows([](const OBSStats& s) { return !s.recording; }));
    send(R"({"scene-name":"Scene 1","request-type":"SetCurrentScene","message-id":"o5"})");
    send(R"({"source":"Mic/Aux","mute":false,"request-type":"SetMute","message-id":"o6"})");
    EXPECT_TRUE(
        shows([](const OBSStats& s) { return s.currentScene == "Scene 1" && !s.mic1Mute; }));
    std::string all;
    for (const auto& m : received) all += m + "\n";
    EXPECT_EQ(replies, 0) << all;
    other->Disconnect();
    PumpUntil([&] { return !other->IsConnectionOpen(); });
    Disconnect();
}

TEST_F(RealObsTest, APasswordOpensAndAWrongOrMissingOneFails) {
    const std::string password = *Env("TALLY_OBS_PASSWORD");
    Target("TALLY_OBS_PASSWORD_PORT", password);
    ASSERT_TRUE(Connect()) << session->ErrorDescription().value_or("");
    EXPECT_TRUE(PollUntil(Populated));
    Disconnect();

    struct Case {
        std::optional<std::string> password;
        std::string error;
        ConnectionFailure failure;  // what the error dialog tells the user
    } cases[] = {
        {password + "x", "Authentication failed: OBS did not accept the password.",
         ConnectionFailure::PasswordRefused},
        {std::nullopt, "Authentication failed: OBS asks for a password and none was given.",
         ConnectionFailure::PasswordNeeded},
    };
    for (const auto& c : cases) {
        int failedBefore = failed;
        Target("TALLY_OBS_PASSWORD_PORT", c.password);
        EXPECT_FALSE(Connect());
        EXPECT_EQ(failed, failedBefore + 1);
        EXPECT_EQ(session->ErrorDescription(), c.error);
        EXPECT_EQ(session->ErrorKind(), c.failure);
    }
    EXPECT_EQ(Logged(password), 0);
}

// The studio controls against the real server: each request's name and each reply member the
// app reads, checked by OBS's own state coming back through the polls. A headless OBS may have
// no replay buffer (it depends on the profile's output settings) and no virtual camera (no
// v4l2loopback device); then the check is that OBS's refusal is reported as unavailable, and
// the test says which it saw.
TEST_F(RealObsTest, StudioControlsChangeOBSAndComeBackThroughThePolls) {
    Target("TALLY_OBS_PORT", std::nullopt);
    ASSERT_TRUE(Connect()) << session->ErrorDescription().value_or("");
    ASSERT_TRUE(PollUntil(Populated));
    // Everything the studio buttons watch, polled as the status panel does.
    auto studioPoll = [&](const std::function<bool(const OBSStats&)>& check) {
        return PollUntil([&](const OBSStats& st) {
            session->Watch(WatchedState::ReplayBuffer);
            session->Watch(WatchedState::VirtualCam);
            session->Watch(WatchedState::StudioMode);
            session->Watch(WatchedState::SceneItems, "Scene 1");
            session->SendWatchedPolls();
            return check(st);
        });
    };

    // Pause and resume (GetRecordStatus.outputPaused through the streaming status).
    session->SendCommand(C::StartRecording, "");
    ASSERT_TRUE(PollUntil([](const OBSStats& st) { return st.recording; }));
    // Every error reply, to tell a request OBS does not know (204) from one it refuses.
    std::vector<std::string> errors;
    session->MessageReceived.Add([&](const std::string& text) {
        if (text.find("\"status\":\"error\"") != std::string::npos) errors.push_back(text);
    });
    session->SendCommand(C::PauseRecording, "");
    if (PollUntil([](const OBSStats& st) { return st.recording && st.recordingPaused; }, 3)) {
        std::cout << "real-obs: the recording pauses" << std::endl;
        session->SendCommand(C::ResumeRecording, "");
        EXPECT_TRUE(
            PollUntil([](const OBSStats& st) { return st.recording && !st.recordingPaused; }));
        EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);
    } else {
        // OBS cannot pause a recording that shares the stream's encoder (Simple output mode,
        // "Same as stream"); its server then accepts the request and nothing changes, and a
        // resume is refused as not paused (503), which shows OBS knows both names.
        EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);
        std::cout << "real-obs: OBS accepted PauseRecord but does not pause this profile's "
                     "recording (it shares the stream's encoder)"
                  << std::endl;
        session->SendCommand(C::ResumeRecording, "");
        EXPECT_TRUE(PumpUntil([&] { return !errors.empty(); }, 5));
        EXPECT_NE(testing::PrintToString(errors).find("503"), std::string::npos)
            << testing::PrintToString(errors);
        errors.clear();
    }
    session->SendCommand(C::StopRecording, "");
    EXPECT_TRUE(PollUntil([](const OBSStats& st) { return !st.recording; }));

    // The replay buffer: on and saved, or refused.
    session->SendCommand(C::StartStopReplayBuffer, "");
    ASSERT_TRUE(studioPoll(
        [](const OBSStats& st) { return st.replayBuffer || st.replayBufferError.has_value(); }));
    if (auto why = session->Stats().replayBufferError) {
        std::cout << "real-obs: the replay buffer is unavailable here: " << *why << std::endl;
        EXPECT_FALSE(session->Stats().replayBuffer);
        EXPECT_EQ(Logged("the replay buffer is unavailable: " + *why), 1);
    } else {
        std::cout << "real-obs: the replay buffer runs" << std::endl;
        session->SendCommand(C::SaveReplayBuffer, "");
        EXPECT_TRUE(studioPoll([](const OBSStats& st) { return st.replaySaves == 1; }));
        session->SendCommand(C::StartStopReplayBuffer, "");
        EXPECT_TRUE(studioPoll([](const OBSStats& st) { return !st.replayBuffer; }));
    }

    // The virtual camera: on and off, or refused.
    session->SendCommand(C::StartStopVirtualCam, "");
    ASSERT_TRUE(studioPoll(
        [](const OBSStats& st) { return st.virtualCam || st.virtualCamError.has_value(); }));
    if (auto why = session->Stats().virtualCamError) {
        std::cout << "real-obs: the virtual camera is unavailable here: " << *why << std::endl;
        EXPECT_EQ(Logged("the virtual camera is unavailable: " + *why), 1);
    } else {
        std::cout << "real-obs: the virtual camera runs" << std::endl;
        session->SendCommand(C::StartStopVirtualCam, "");
        EXPECT_TRUE(studioPoll([](const OBSStats& st) { return !st.virtualCam; }));
    }

    // Studio mode: the preview scene, a transition to the program, and back out.
    session->SendCommand(C::EnableStudioMode, "");
    ASSERT_TRUE(studioPoll([](const OBSStats& st) { return st.studioMode; }));
    session->SendCommand(C::SetPreviewScene, "Scene 2");
    EXPECT_TRUE(studioPoll([](const OBSStats& st) {
        return st.previewScene == "Scene 2" && st.currentScene == "Scene 1";
    }));
    session->SendCommand(C::TransitionToProgram, "");
    EXPECT_TRUE(studioPoll([](const OBSStats& st) { return st.currentScene == "Scene 2"; }));
    session->SendCommand(C::DisableStudioMode, "");
    EXPECT_TRUE(studioPoll([](const OBSStats& st) { return !st.studioMode && !st.previewScene; }));
    session->SendCommand(C::SetCurrentScene, "Scene 1");
    EXPECT_TRUE(PollUntil([](const OBSStats& st) { return st.currentScene == "Scene 1"; }));

    // Source visibility: the first item of Scene 1, hidden and shown again.
    ASSERT_TRUE(studioPoll([](const OBSStats& st) {
        return st.sceneItems && st.sceneItems->contains("Scene 1") &&
               !st.sceneItems->at("Scene 1").empty() && st.sceneItems->at("Scene 1")[0].source;
    }));
    const SceneItem first = session->Stats().sceneItems->at("Scene 1")[0];
    std::cout << "real-obs: Scene 1's first source is " << *first.source << std::endl;
    auto visible = [&](const OBSStats& st) { return st.sceneItems->at("Scene 1")[0].visible; };
    session->SetSceneItemRender("Scene 1", *first.source, !first.visible);
    EXPECT_TRUE(studioPoll([&](const OBSStats& st) { return visible(st) == !first.visible; }));
    session->SetSceneItemRender("Scene 1", *first.source, first.visible);
    EXPECT_TRUE(studioPoll([&](const OBSStats& st) { return visible(st) == first.visible; }));

    EXPECT_TRUE(session->IsConnected());
    Disconnect();
}

// Studio mode, the preview scene and a source's visibility changed by a second, raw 5.x client
// show in the session from OBS's events alone (no request is sent and no reply arrives), with
// the event names and members OBS itself uses. The replay buffer and the virtual camera are
// unavailable in this headless OBS (see the test above): their events cannot be seen here.
TEST_F(RealObsTest, AStudioChangeByASecondRawClientShowsWithoutAPoll) {
    Target("TALLY_OBS_PORT", std::nullopt);
    ASSERT_TRUE(Connect()) << session->ErrorDescription().value_or("");
    ASSERT_TRUE(PollUntil(Populated));
    // What the studio buttons watch, polled once: Scene 1's items with their ids.
    session->Watch(WatchedState::StudioMode);
    session->Watch(WatchedState::SceneItems, "Scene 1");
    session->SendWatchedPolls();
    ASSERT_TRUE(PumpUntil(
        [&] {
            OBSStats st = session->Stats();
            return st.sceneItems && st.sceneItems->contains("Scene 1") &&
                   !st.sceneItems->at("Scene 1").empty() && st.sceneItems->at("Scene 1")[0].id;
        },
        10));
    ASSERT_FALSE(session->Stats().studioMode);
    for (int i = 0; i < 100; ++i) {  // the last poll's replies
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const SceneItem first = session->Stats().sceneItems->at("Scene 1")[0];
    int replies = 0;
    std::vector<std::string> received;
    session->MessageReceived.Add([&](const std::string& m) {
        replies += m.find("\"message-id\"") != std::string::npos;
        received.push_back(m.substr(0, 300));
    });

    WsClient raw("ws://127.0.0.1:" + *Env("TALLY_OBS_PORT"), platform.log, platform.dispatcher);
    raw.OfferSubprotocol("obswebsocket.json");
    bool open = false;
    raw.ConnectionOpened.Add([&] { open = true; });
    raw.Connect();
    ASSERT_TRUE(PumpUntil([&] { return open; }, 10));
    std::string text;
    ASSERT_TRUE(PumpUntil([&] { return raw.receiveQueue().try_dequeue(text); }, 10));  // Hello
    raw.Send(R"({"op":1,"d":{"rpcVersion":1,"eventSubscriptions":0}})");
    ASSERT_TRUE(PumpUntil([&] { return raw.receiveQueue().try_dequeue(text); }, 10));
    ASSERT_NE(text.find(R"("op":2)"), std::string::npos) << text;
    int id = 0;
    auto request = [&](const std::string& type, const std::string& data) {
        raw.Send(R"({"op":6,"d":{"requestType":")" + type + R"(","requestId":"r)" +
                 std::to_string(++id) + R"(","requestData":)" + data + "}}");
    };
    auto shows = [&](const std::function<bool(const OBSStats&)>& check) {
        return PumpUntil([&] { return check(session->Stats()); }, 10);
    };
    auto visible = [](const OBSStats& st) { return st.sceneItems->at("Scene 1")[0].visible; };
    const std::string itemId = std::to_string(*first.id);

    request("SetStudioModeEnabled", R"({"studioModeEnabled":true})");
    EXPECT_TRUE(shows([](const OBSStats& st) { return st.studioMode; }));
    request("SetCurrentPreviewScene", R"({"sceneName":"Scene 2"})");
    EXPECT_TRUE(shows([](const OBSStats& st) { return st.previewScene == "Scene 2"; }));
    request("SetSceneItemEnabled", R"({"sceneName":"Scene 1","sceneItemId":)" + itemId +
                                       R"(,"sceneItemEnabled":)" +
                                       (first.visible ? "false" : "true") + "}");
    EXPECT_TRUE(shows([&](const OBSStats& st) { return visible(st) == !first.visible; }));
    request("SetSceneItemEnabled", R"({"sceneName":"Scene 1","sceneItemId":)" + itemId +
                                       R"(,"sceneItemEnabled":)" +
                                       (first.visible ? "true" : "false") + "}");
    EXPECT_TRUE(shows([&](const OBSStats& st) { return visible(st) == first.visible; }));
    request("SetStudioModeEnabled", R"({"studioModeEnabled":false})");
    EXPECT_TRUE(shows([](const OBSStats& st) { return !st.studioMode && !st.previewScene; }));
    EXPECT_EQ(session->Stats().currentScene, "Scene 1");

    std::string all;
    for (const auto& m : received) all += m + "\n";
    EXPECT_EQ(replies, 0) << all;
    std::cout << "real-obs: studio events the session took:\n" << all << std::flush;
    raw.Disconnect();
    PumpUntil([&] { return !raw.IsConnectionOpen(); });
    Disconnect();
}

// The mixer's and the preview's requests against the real server: a volume set through the
// mixer's model reads back from OBS, the level meters arrive while subscribed with Reidentify
// and stop once unsubscribed, and a screenshot of the program scene passes the checks and
// decodes.
TEST_F(RealObsTest, MixerVolumeReadsBackMetersArriveAndAScreenshotDecodes) {
    Target("TALLY_OBS_PORT", std::nullopt);
    ASSERT_TRUE(Connect()) << session->ErrorDescription().value_or("");
    ASSERT_TRUE(PollUntil(Populated));
    auto* line = static_cast<ObsProtocolClient*>(session->client());

    std::vector<std::string> received;
    MixerModel mixer([&](std::string request) { session->SendRequest(std::move(request)); });
    Subscription listen(session->MessageReceived, [&](const std::string& message) {
        mixer.Read(message, SteadyNow());
        if (message.find("tally-check") != std::string::npos) received.push_back(message);
    });
    mixer.Begin(true);
    ASSERT_TRUE(PumpUntil([&] { return mixer.Find(*session->Stats().mic1) != nullptr; }, 10));
    const std::string mic = *session->Stats().mic1;
    for (const auto& input : mixer.Inputs()) std::cout << "audio input: " << input.name << "\n";

    // A volume set the way a drag sets it, read back with OBS's own request.
    mixer.SetVolume(mic, 0.25f, SteadyNow());
    mixer.Flush(SteadyNow() + 1);
    auto volumeInObs = [&]() -> std::optional<double> {
        received.clear();
        session->SendRequest(R"({"inputName":")" + mic +
                             R"(","request-type":"GetInputVolume","message-id":"tally-check"})");
        if (!PumpUntil([&] { return !received.empty(); }, 5)) return std::nullopt;
        auto reply = boost::json::parse(received.front()).as_object();
        return json_read::Number(reply, "inputVolumeMul");
    };
    std::optional<double> volume;
    for (int i = 0; i < 20 && !(volume && std::abs(*volume - 0.25) < 1e-3); ++i)
        volume = volumeInObs();
    ASSERT_TRUE(volume);
    EXPECT_NEAR(*volume, 0.25, 1e-3);
    mixer.SetVolume(mic, 1.0f, SteadyNow() + 2);

    // Meters while subscribed, none after.
    const auto before = mixer.MeterRevision();
    line->SetExtraEventSubscriptions((1 << 3) | ObsProtocolClient::kInputVolumeMeters);
    EXPECT_TRUE(PumpUntil([&] { return mixer.MeterRevision() > before + 3; }, 5))
        << "no InputVolumeMeters from OBS";
    line->SetExtraEventSubscriptions(0);
    PumpUntil([] { return false; }, 0.5);  // what was on its way
    const auto stopped = mixer.MeterRevision();
    PumpUntil([] { return false; }, 0.5);
    EXPECT_EQ(mixer.MeterRevision(), stopped) << "meters kept coming after Reidentify";

    // A screenshot of the program scene, as the preview asks for it.
    received.clear();
    session->SendRequest(R"({"sourceName":")" + *session->Stats().currentScene +
                         R"(","imageFormat":"jpg","imageWidth":480,"imageCompressionQuality":70,)"
                         R"("request-type":"GetSourceScreenshot","message-id":"tally-check"})");
    ASSERT_TRUE(PumpUntil([&] { return !received.empty(); }, 10));
    auto reply = boost::json::parse(received.front()).as_object();
    auto uri = json_read::Text(reply, "imageData");
    ASSERT_TRUE(uri) << received.front().substr(0, 300);
    auto image = PreviewImage::FromDataUri(*uri);
    ASSERT_TRUE(image) << uri->substr(0, 60);
    EXPECT_EQ(image->format, EncodedImage::Format::Jpeg);
    EXPECT_EQ(image->width, 480);
#ifdef TALLY_QT_DECODER
    auto decoded = QtImageDecoder::DecodeNow(image->bytes, 1920, 1920);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 480);
#endif
}

}  // namespace
}  // namespace tally::test
