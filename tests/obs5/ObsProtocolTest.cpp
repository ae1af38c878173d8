// The session against obs-sim speaking either protocol version, with and without a password:
// which attempts open and which fail (and what they say), the 4.x exchange left as it is, and a
// whole polling cycle and the commands over 5.x.
#include <gtest/gtest.h>

#include <sstream>

#include "ObsSimServer.h"
#include "link/ObsProtocolClient.h"
#include "link/SessionFixture.h"

namespace tally::test {
namespace {

using C = OBSServerCommands;

class ObsProtocolTest : public ::testing::Test, public SessionFixture {
protected:
    void StartSim(int protocol, std::optional<std::string> serverPassword,
                  bool acceptFirstSubprotocol = false) {
        obssim::SimOptions options;
        options.port = 0;
        options.protocol = protocol;
        options.password = std::move(serverPassword);
        options.acceptFirstSubprotocol = acceptFirstSubprotocol;
        options.requestLog = &requests;
        sim = std::make_unique<obssim::ObsSimServer>(options);
        sim->Start();
        session->useLocalhost = false;
        session->hostIP = "127.0.0.1";
        session->port = sim->Port();
    }
    // Runs frames until the attempt has an outcome; true when it opened.
    bool Connect() {
        int before = opened + failed + closed;
        session->ConnectToServer();
        EXPECT_TRUE(PumpUntil([&] { return opened + failed + closed > before; }));
        return opened > 0;
    }
    ObsProtocol Protocol() const {
        return static_cast<ObsProtocolClient*>(session->client())->Protocol();
    }
    // Stops the server so its request log can be read.
    std::string Requests() {
        sim->Stop();
        return requests.str();
    }

    std::ostringstream requests;
    std::unique_ptr<obssim::ObsSimServer> sim;
};

// Which attempts open and which fail, with what message and which kind of failure (the error
// dialog tells a refused or missing password from a network problem by the kind).
TEST_F(ObsProtocolTest, AttemptsOpenOrFailAsTheProtocolAndThePasswordDecide) {
    const std::string wrong = "Authentication failed: OBS did not accept the password.";
    const std::string none = "Authentication failed: OBS asks for a password and none was given.";
    using F = ConnectionFailure;
    struct Case {
        int protocol;
        std::optional<std::string> serverPassword, password;
        std::optional<std::string> error;  // none: the attempt opens
        ConnectionFailure failure = F::Other;
        bool afterOpen = false;  // the failure shows only once OBS answers a request
    } cases[] = {
        {4, {}, {}, {}},
        {4, {}, "secret", {}},
        {4, "secret", "secret", {}},
        {4, "secret", "wrong", wrong, F::PasswordRefused},
        // Without a password the 4.x exchange is the plain one, also with a server that wants
        // one: its "Not Authenticated" answer to a poll ends the connection (GetAuthRequired,
        // asked first below, is answered "ok" even then).
        {4, "secret", {}, none, F::PasswordNeeded, true},
        {5, {}, {}, {}},
        {5, {}, "secret", {}},
        {5, "secret", "secret", {}},
        {5, "secret", "wrong", wrong, F::PasswordRefused},
        {5, "secret", {}, none, F::PasswordNeeded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "protocol " << c.protocol << ", server password "
                                        << c.serverPassword.value_or("(none)") << ", password "
                                        << c.password.value_or("(none)"));
        StartSim(c.protocol, c.serverPassword);
        opened = failed = closed = 0;
        session->password = c.password;
        platform.sink.Clear();
        session->ConnectToServer();
        bool polled = false;
        ASSERT_TRUE(PumpUntil([&] {
            if (session->IsConnected() && !polled) {
                session->EchoSimpleMessage("GetAuthRequired", "asked-first");
                Poll();
                polled = true;
            }
            return c.error ? failed > 0 : opened > 0;
        }));
        if (c.error) {
            EXPECT_EQ(failed, 1);
            EXPECT_EQ(opened, c.afterOpen ? 1 : 0);
            EXPECT_EQ(closed, c.afterOpen ? 1 : 0) << "the connect dialog comes back";
            EXPECT_EQ(session->ErrorDescription(), c.error);
            EXPECT_EQ(session->ErrorKind(), c.failure);
            EXPECT_FALSE(session->IsConnected());
        } else {
            EXPECT_TRUE(session->IsConnected());
            EXPECT_EQ(Protocol(), c.protocol == 5 ? ObsProtocol::V5 : ObsProtocol::V4);
            EXPECT_TRUE(PollUntil([](const OBSStats& s) { return s.scenes != nullptr; }));
            EXPECT_EQ(closed + failed, 0);
        }
        // The password never reaches the log.
        EXPECT_EQ(Logged("secret") + Logged("wrong"), 0);
        session->Disconnect();
        PumpUntil([&] { return session->client() == nullptr; });
        sim.reset();
    }
}

// A 4.x server on a WebSocket library that selects the first subprotocol offered answers the
// handshake as a 5.x server would, and then sends no Hello: after a second without one it is
// spoken to as 4.x on the same connection (the clock here moves 50 ms a frame).
TEST_F(ObsProtocolTest, A4xServerThatSelectsTheOfferedSubprotocolIsSpokenToAs4x) {
    const std::string wrong = "Authentication failed: OBS did not accept the password.";
    struct Case {
        std::optional<std::string> serverPassword, password;
        std::optional<std::string> error;
    } cases[] = {
        {{}, {}, {}},
        {"secret", "secret", {}},
        {"secret", "wrong", wrong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password.value_or("(no password)"));
        StartSim(4, c.serverPassword, true);
        opened = failed = closed = 0;
        session->password = c.password;
        session->ConnectToServer();
        auto* line = static_cast<ObsProtocolClient*>(session->client());
        ASSERT_NE(line, nullptr);
        // The clock runs from the moment the socket is open, however long the handshake took,
        // until the line is decided: the 4.x exchange after it takes real time, not clock time.
        const double start = platform.clock.now;
        ASSERT_TRUE(PumpUntil([&] {
            if (session->client() && line->Inner().IsConnectionOpen() &&
                line->Protocol() != ObsProtocol::V4)
                platform.clock.Advance(0.05);
            return opened + failed + closed > 0;
        }));
        EXPECT_LT(platform.clock.now - start, 2.0) << "well before the 10 s set-up timeout";
        if (c.error) {
            EXPECT_EQ(failed, 1);
            EXPECT_EQ(session->ErrorDescription(), c.error);
        } else {
            ASSERT_EQ(opened, 1) << session->ErrorDescription().value_or("");
            EXPECT_EQ(line->Inner().SelectedSubprotocol(), "obswebsocket.json");
            EXPECT_EQ(line->Protocol(), ObsProtocol::V4);
            EXPECT_TRUE(PollUntil([](const OBSStats& s) { return s.scenes && s.mic1; }));
            session->Disconnect();
            PumpUntil([&] { return session->client() == nullptr; });
        }
        std::string log = Requests();
        EXPECT_EQ(log.find("\"op\""), std::string::npos) << "nothing in 5.x form: " << log;
        sim.reset();
    }
}

TEST_F(ObsProtocolTest, IsConnectedStaysFalseUntilIdentified) {
    StartSim(5, "secret");
    session->password = "secret";
    session->ConnectToServer();
    bool sawOpenBeforeEvent = false;
    PumpUntil([&] {
        if (opened == 0 && session->IsConnected()) sawOpenBeforeEvent = true;
        return opened > 0;
    });
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(sawOpenBeforeEvent);
    EXPECT_TRUE(session->IsConnected());
}

TEST_F(ObsProtocolTest, The4xExchangeWithoutAPasswordIsUnchanged) {
    StartSim(4, {});
    ASSERT_TRUE(Connect());
    session->SendCommand(C::Status, "");
    session->SendCommand(C::MicMute, "Mic/Aux");
    ASSERT_TRUE(PollUntil([](const OBSStats& s) { return s.mic1Mute; }));
    std::string log = Requests();
    // Exactly what the session wrote, first line first: nothing of the bridge's own.
    EXPECT_EQ(log.substr(0, log.find('\n')),
              R"(client 1 -> {"request-type":"GetStats","message-id":"stats"})");
    EXPECT_EQ(log.find("GetAuthRequired"), std::string::npos);
    EXPECT_EQ(log.find("\"op\""), std::string::npos);
}

TEST_F(ObsProtocolTest, APollingCycleAndTheCommandsOver5x) {
    StartSim(5, "secret");
    session->password = "secret";
    session->ConnectToServer();
    // Sent before the protocol is known: it waits and goes out in 5.x form.
    session->SendCommand(C::GetSceneList, "");
    ASSERT_TRUE(PumpUntil([&] { return opened > 0 || failed > 0; }));
    ASSERT_EQ(opened, 1);
    ASSERT_TRUE(PollUntil(
        [](const OBSStats& s) { return s.scenes && s.cpu_usage > 0 && s.mic1 == "Mic/Aux"; }));
    OBSStats s = session->Stats();
    // OBS's scene list order, top first, although 5.x lists it bottom-up.
    EXPECT_EQ(*s.scenes, (std::vector<std::optional<std::string>>{"Scene 1", "Scene 2", "Scene 3",
                                                                  "Pause ☕"}));
    EXPECT_EQ(s.currentScene, "Scene 1");
    EXPECT_EQ(s.desktopAudio1, "Desktop Audio");
    EXPECT_EQ(s.desktopAudio2, "Desktop Audio 2");
    EXPECT_EQ(s.mic2, "Headset");
    EXPECT_FALSE(s.mic3.has_value());
    EXPECT_NEAR(s.fps, 30.0f, 0.01f);

    session->SendCommand(C::StartStreaming, "");
    session->SendCommand(C::StartRecording, "");
    session->SendCommand(C::MicMute, "Headset");
    session->SendCommand(C::DesktopAudioMute, "1");
    session->SendCommand(C::SetCurrentScene, "Pause ☕");
    EXPECT_TRUE(PollUntil([](const OBSStats& st) {
        return st.streaming && st.recording && st.stream_timecode && st.rec_timecode &&
               st.mic2Mute && st.desktopAudio2Mute && !st.mic1Mute && !st.desktopAudio1Mute &&
               st.currentScene == "Pause ☕";
    }));
    session->SendCommand(C::StopStreaming, "");
    session->SendCommand(C::StopRecording, "");
    session->SendCommand(C::MicUnmute, "Headset");
    session->SendCommand(C::DesktopAudioUnmute, "1");
    EXPECT_TRUE(PollUntil([](const OBSStats& st) {
        return !st.streaming && !st.recording && !st.mic2Mute && !st.desktopAudio2Mute;
    }));
    EXPECT_TRUE(session->IsConnected());

    // Nothing in 4.x form reached the 5.x server (it would have closed with 4010).
    std::string log = Requests();
    EXPECT_EQ(log.find("request-type"), std::string::npos);
    EXPECT_NE(log.find(R"("requestType":"SetCurrentProgramScene")"), std::string::npos);
}

TEST_F(ObsProtocolTest, A5xServerThatStopsClosesTheSession) {
    StartSim(5, {});
    ASSERT_TRUE(Connect());
    sim->CloseAll();
    EXPECT_TRUE(PumpUntil([&] { return closed == 1; }));
    EXPECT_EQ(failed, 0);
    EXPECT_FALSE(session->IsConnected());
}

}  // namespace
}  // namespace tally::test
