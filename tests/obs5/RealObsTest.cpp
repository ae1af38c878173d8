// The session against a real OBS Studio (its 5.x server), in a network namespace with only
// loopback: started by scripts/real-obs/test.sh, which puts the ports in the environment.
// Without them (an ordinary test run) these tests skip and say so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "link/ObsLineClient.h"
#include "link/SessionFixture.h"

namespace tally::test {
namespace {

using C = OBSServerCommands;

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
    EXPECT_EQ(static_cast<ObsLineClient*>(session->client())->Line(), ObsLine::V5);

    ASSERT_TRUE(PollUntil(Populated));
    OBSStats s = session->Stats();
    // The order of OBS's own scene list, top first (its 5.x server lists it bottom-up).
    EXPECT_EQ(*s.scenes,
              (std::vector<std::optional<std::string>>{"Scene 1", "Scene 2", "Scene 3"}));
    EXPECT_EQ(s.currentScene, "Scene 1");
    EXPECT_EQ(s.mic1, "Mic/Aux");
    EXPECT_EQ(s.desktopAudio1, "Desktop Audio");
    EXPECT_FALSE(s.mic2 || s.mic3 || s.desktopAudio2);
    EXPECT_NEAR(s.fps, 30.0f, 0.5f);
    EXPECT_FALSE(s.streaming || s.recording);

    // To the RTMP server on loopback.
    session->SendCommand(C::StartStreaming, "");
    EXPECT_TRUE(PollUntil([](const OBSStats& st) { return st.streaming && st.stream_timecode; }));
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

TEST_F(RealObsTest, APasswordOpensAndAWrongOrMissingOneFails) {
    const std::string password = *Env("TALLY_OBS_PASSWORD");
    Target("TALLY_OBS_PASSWORD_PORT", password);
    ASSERT_TRUE(Connect()) << session->ErrorDescription().value_or("");
    EXPECT_TRUE(PollUntil(Populated));
    Disconnect();

    struct Case {
        std::optional<std::string> password;
        std::string error;
    } cases[] = {
        {password + "x", "Authentication failed: OBS did not accept the password."},
        {std::nullopt, "Authentication failed: OBS asks for a password and none was given."},
    };
    for (const auto& c : cases) {
        int failedBefore = failed;
        Target("TALLY_OBS_PASSWORD_PORT", c.password);
        EXPECT_FALSE(Connect());
        EXPECT_EQ(failed, failedBefore + 1);
        EXPECT_EQ(session->ErrorDescription(), c.error);
    }
    EXPECT_EQ(Logged(password), 0);
}

}  // namespace
}  // namespace tally::test
