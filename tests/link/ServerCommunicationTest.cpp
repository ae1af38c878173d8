// The OBS session's state table, driven through fake clients (no socket is dialled).
#include <gtest/gtest.h>

#include "SessionFixture.h"
#include "link/ServerCommunication.h"

namespace tally::test {
namespace {

// Tests act on the newest fake client and then call Frame, since the session takes up a changed
// socket state there and not at once. The counters opened, failed and closed add up over a whole
// test, so later checks include the earlier events.
class ServerCommunicationTest : public ::testing::Test, public SessionFixture {
protected:
    void SetUp() override { UseFakes(); }
    void ConnectOpen() {
        session->ConnectToServer();
        LastFake().Open();
        Frame();
    }
};

// While useLocalhost is set the typed host is ignored, though it is kept. New settings count from
// the next ConnectToServer, which builds the URL afresh.
TEST_F(ServerCommunicationTest, BuildsTheUrlFromLocalhostOrTheTypedHost) {
    EXPECT_EQ(session->port, 3000);
    EXPECT_TRUE(session->useLocalhost);
    session->hostIP = "10.1.2.3";
    session->ConnectToServer();
    EXPECT_EQ(session->server(), "ws://localhost:3000");
    EXPECT_EQ(LastFake().url, "ws://localhost:3000");

    session->useLocalhost = false;
    session->hostIP = "192.168.0.1";
    session->port = 4444;
    session->ConnectToServer();
    EXPECT_EQ(session->server(), "ws://192.168.0.1:4444");
    EXPECT_EQ(LastFake().url, "ws://192.168.0.1:4444");
}

TEST_F(ServerCommunicationTest, AddressesThatDoNotParseChangeNothingButTheLog) {
    session->useLocalhost = false;
    struct Case {
        std::string host;
        int port;
    } cases[] = {
        {"", 4444},       {"10.0.0.1/evil", 4444}, {"user@10.0.0.1", 4444}, {"10.0.0.1", 70000},
        {"10.0.0.1", -1}, {"::1:", 4444},          {"10.0.0.1:80", 4444},   {"10.0.0.1?x=1", 4444},
        {"[::1", 4444}};
    for (const auto& c : cases) {
        session->hostIP = c.host;
        session->port = c.port;
        // Cleared for each row, so that the one expected warning belongs to this address alone.
        platform.sink.Clear();
        session->ConnectToServer();
        EXPECT_TRUE(fakes.empty()) << c.host << ":" << c.port;
        EXPECT_EQ(session->client(), nullptr);
        EXPECT_EQ(platform.sink.Count(LogLevel::Warning, "Invalid URL"), 1)
            << c.host << ":" << c.port;
        Frame();
    }
    // A refused address raises no event and leaves no error description. The log line is the only
    // trace, so code waiting for ConnectionFailed would not hear of it.
    EXPECT_EQ(opened + failed + closed, 0);
    EXPECT_FALSE(session->ErrorDescription().has_value());
}

// An address typed with leading zeros is never handed to the resolver, which would read it as
// octal ("127.000.000.010" would dial 127.0.0.8): it is refused like any address that forms
// no URL.
TEST_F(ServerCommunicationTest, AnAddressWithLeadingZerosIsRefusedNotDialledAsOctal) {
    session->useLocalhost = false;
    session->port = 4444;
    // "127.1" has no leading zero but is refused too, as a shortened form rather than four
    // numbers.
    for (const char* host : {"127.000.000.010", "192.168.000.001", "010.0.0.1", "127.1"}) {
        session->hostIP = host;
        platform.sink.Clear();
        session->ConnectToServer();
        EXPECT_TRUE(fakes.empty()) << host;
        EXPECT_EQ(platform.sink.Count(LogLevel::Warning, "Invalid URL"), 1) << host;
    }
    session->hostIP = "127.0.0.10";
    session->ConnectToServer();
    // One fake in total proves that the four refused hosts created none.
    ASSERT_EQ(fakes.size(), 1u);
    EXPECT_EQ(LastFake().url, "ws://127.0.0.10:4444");
    EXPECT_EQ(opened + failed + closed, 0);
}

// The brackets are added when missing and not doubled when typed, so both spellings lead to the
// same URL.
TEST_F(ServerCommunicationTest, AnIPv6AddressIsBracketedInTheUrl) {
    session->useLocalhost = false;
    for (const char* host : {"::1", "[::1]"}) {
        session->hostIP = host;
        session->port = 4455;
        session->ConnectToServer();
        EXPECT_EQ(session->server(), "ws://[::1]:4455") << host;
        EXPECT_EQ(LastFake().url, "ws://[::1]:4455");
    }
}

// Zero is the lowest port that forms a URL, whereas -1 is refused. The attempt then fails through
// the ordinary path and raises ConnectionFailed.
TEST_F(ServerCommunicationTest, PortZeroStillStartsAnAttempt) {
    session->port = 0;
    session->ConnectToServer();
    EXPECT_EQ(LastFake().url, "ws://localhost:0");
    LastFake().Fail("Connection refused");
    Frame();
    EXPECT_EQ(failed, 1);
}

TEST_F(ServerCommunicationTest, OutcomesOfAnAttempt) {
    // Open: ConnectionOpened, the client stays.
    ConnectOpen();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(session->IsConnected());
    EXPECT_NE(session->client(), nullptr);

    // Handshake without error but not open: ConnectionClosed, not ConnectionFailed.
    session->ConnectToServer();
    LastFake().EndNotOpen();
    Frame();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(session->client(), nullptr);
    EXPECT_FALSE(session->ErrorDescription().has_value());

    // Failed handshake: ConnectionFailed with the message, and no ConnectionClosed later.
    session->ConnectToServer();
    LastFake().Fail("Connection refused");
    Frame();
    // The second frame gives a wrongly delayed ConnectionClosed the chance to show up. The count
    // stays at the 1 left by the previous attempt.
    Frame();
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(session->ErrorDescription(), "Connection refused");
    EXPECT_EQ(session->client(), nullptr);

    // The message outlives a later successful connection.
    ConnectOpen();
    // An error description therefore says nothing about the present state; IsConnected does.
    EXPECT_EQ(session->ErrorDescription(), "Connection refused");
}

// During the event IsConnected is already false but the client still exists. It is released after
// the handlers have run, so a handler must not keep the pointer for later.
TEST_F(ServerCommunicationTest, HandlersOfClosedStillSeeTheClient) {
    ConnectOpen();
    bool sawClient = false;
    session->ConnectionClosed.Add(
        [&] { sawClient = session->client() != nullptr && !session->IsConnected(); });
    LastFake().state = SocketState::Closed;
    Frame();
    EXPECT_TRUE(sawClient);
    EXPECT_EQ(session->client(), nullptr);
}

TEST_F(ServerCommunicationTest, ALostConnectionIsNoticedOnceAtTheNextLateUpdate) {
    ConnectOpen();
    LastFake().Receive(
        R"({"message-id":"sstats","streaming":true,"stream-timecode":"00:00:05.100"})");
    Frame();
    // The message and the loss are both waiting when the frame runs. The loss is handled first, so
    // "streaming" keeps its earlier value of true.
    LastFake().Receive(R"({"message-id":"sstats","streaming":false})");
    LastFake().state = SocketState::Closed;
    EXPECT_EQ(closed, 0);
    Frame();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(session->IsConnected());
    EXPECT_EQ(session->client(), nullptr);
    // Further frames find no client and must not raise the event again.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(closed, 1);
    // The message still queued when the loss was noticed was never handled; stats stay.
    EXPECT_TRUE(session->Stats().streaming);
    // The fraction is cut from the reported "00:00:05.100".
    EXPECT_EQ(session->Stats().stream_timecode, "00:00:05");
}

// Disconnect only asks the client to close. The event follows in a later frame, by the same path
// as a connection lost from outside.
TEST_F(ServerCommunicationTest, DisconnectClosesAndTheCloseIsRaisedLater) {
    session->Disconnect();  // nothing open: nothing happens
    ConnectOpen();
    session->Disconnect();
    EXPECT_EQ(LastFake().disconnects, 1);
    EXPECT_EQ(closed, 0);
    Frame();
    EXPECT_EQ(closed, 1);
}

// One frame handles the whole queue. The values run from 0 to 9, so a final reading of 9 shows
// that the last message was applied last.
TEST_F(ServerCommunicationTest, DrainsEveryQueuedMessageInOrderAndRaisesEachToObservers) {
    ConnectOpen();
    std::vector<std::string> seen;
    session->MessageReceived.Add([&](const std::string& text) { seen.push_back(text); });
    for (int i = 0; i < 10; ++i)
        LastFake().Receive(R"({"message-id":"stats","stats":{"cpu-usage":)" + std::to_string(i) +
                           "}}");
    Frame();
    ASSERT_EQ(seen.size(), 10u);
    EXPECT_NE(seen.front().find(":0}"), std::string::npos);
    EXPECT_FLOAT_EQ(session->Stats().cpu_usage, 9.0f);
}

// The bad text is used up and the message behind it stays queued: fps is 10 after the first frame
// and 20 after the second.
TEST_F(ServerCommunicationTest, AMessageThatIsNotJsonEndsTheDrainForThisFrame) {
    ConnectOpen();
    LastFake().Receive(R"({"message-id":"stats","stats":{"fps":10}})");
    LastFake().Receive("not json");
    LastFake().Receive(R"({"message-id":"stats","stats":{"fps":20}})");
    Frame();
    EXPECT_FLOAT_EQ(session->Stats().fps, 10.0f);
    EXPECT_EQ(platform.sink.Count(LogLevel::Warning, "Invalid JSON string"), 1);
    Frame();
    EXPECT_FLOAT_EQ(session->Stats().fps, 20.0f);
}

TEST_F(ServerCommunicationTest, ANewAttemptAbandonsTheEarlierClient) {
    session->ConnectToServer();
    // Keeps hold of the first client, because LastFake refers to the second one after the next
    // call.
    FakeWsClient& first = LastFake();
    session->ConnectToServer();
    EXPECT_TRUE(first.detached);
    // The abandoned attempt's outcome never reaches the session (both arrive in one frame,
    // before the abandoned client is handed to the reaper).
    first.Fail("too late");
    LastFake().Open();
    Frame();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(session->ErrorDescription().has_value());
    EXPECT_TRUE(session->IsConnected());

    // Replacing an open connection: the new attempt starts from not-connected.
    session->ConnectToServer();
    Frame();
    EXPECT_EQ(closed, 0);
    EXPECT_FALSE(session->IsConnected());
    LastFake().Open();
    Frame();
    EXPECT_EQ(opened, 2);
}

// An aborted socket counts as a loss just like a closed one. The last known stats remain, so Stats
// alone does not tell whether OBS is still connected.
TEST_F(ServerCommunicationTest, StatsOutliveTheConnection) {
    ConnectOpen();
    LastFake().Receive(
        R"({"message-id":"sstats","streaming":true,"recording":true,"rec-timecode":"00:01:00.5"})");
    Frame();
    LastFake().state = SocketState::Aborted;
    Frame();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(session->Stats().streaming);
    EXPECT_TRUE(session->Stats().recording);
    EXPECT_EQ(session->Stats().rec_timecode, "00:01:00");
}

}  // namespace
}  // namespace tally::test
