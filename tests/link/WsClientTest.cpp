// The WebSocket client against scripted servers on loopback.
#include <gtest/gtest.h>

#include <future>

#include "ClientFixture.h"
#include "TestWsServer.h"
#include "link/WsClient.h"

namespace tally::test {
namespace {

namespace websocket = boost::beast::websocket;
using Ws = TestWsServer::Ws;

// Each test scripts the server's side of one conversation in a lambda, points a real client at
// that server's Url() and then watches the client from the test's own thread. That thread stands
// in for the UI thread, so a test waits with PumpUntil, ConnectOpen or Drain where it needs the
// client's completions, and does not simply block. What happened is read from three places: the
// task's result, the client's state and the lines in sink.
class WsClientTest : public ::testing::Test, public ClientFixture {};

TEST_F(WsClientTest, ConnectLogsAndRaisesOpenedOnTheUiThread) {
    TestWsServer server([](Ws& ws) { TestWsServer::ReadUntilClosed(ws); });
    auto client = MakeClient(server.Url());
    // A default-constructed id belongs to no thread, so if the event is never raised the
    // comparison below fails as well.
    std::thread::id raisedOn;
    int failed = 0;
    client->ConnectionOpened.Add([&] { raisedOn = std::this_thread::get_id(); });
    client->ConnectionFailed.Add([&] { ++failed; });
    auto task = client->Connect();
    ASSERT_TRUE(PumpUntil([&] { return task.IsDone(); }));
    EXPECT_FALSE(task.Result()->Failed());
    EXPECT_EQ(raisedOn, std::this_thread::get_id());
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(client->IsConnectionOpen());
    auto lines = sink.Texts(LogLevel::Info);
    // Gives the position of the first line that equals the text, or lines.size() when there is
    // none.
    auto at = [&](std::string_view text) {
        return std::find(lines.begin(), lines.end(), text) - lines.begin();
    };
    EXPECT_LT(at("Connecting to: " + server.Url()), at("Connect status: Open"));
    // The order check alone would pass if the status line were missing: with 4 lines, "Connecting
    // to" at 1 and the other not found at 4, 1 < 4 holds. Here 4 < 4 fails. The cast keeps both
    // sides signed.
    EXPECT_LT(at("Connect status: Open"), static_cast<long>(lines.size()));
    EXPECT_EQ(Logged("WebSocket Message Receiver looping."), 1);
    // The send worker logs on its own thread, maybe only now.
    EXPECT_TRUE(PumpUntil([&] { return Logged("WebSocket Message Sender looping.") == 1; }));
}

TEST_F(WsClientTest, ARefusedPortFailsTheTaskWithoutAnEvent) {
    unsigned short port;
    {
        // Binding to port 0 lets the system choose a free port. The number must be read inside
        // this block, because the acceptor closes at its end, and only then does a connection to
        // the port find no listener.
        boost::asio::io_context ioc;
        boost::asio::ip::tcp::acceptor probe(ioc, {boost::asio::ip::make_address("127.0.0.1"), 0});
        port = probe.local_endpoint().port();
    }
    auto client = MakeClient("ws://127.0.0.1:" + std::to_string(port));
    int events = 0;
    client->ConnectionOpened.Add([&] { ++events; });
    client->ConnectionFailed.Add([&] { ++events; });
    auto task = client->Connect();
    ASSERT_TRUE(PumpUntil([&] { return task.IsDone(); }));
    // This has to be an ASSERT, since the next line dereferences the error text.
    ASSERT_TRUE(task.Result()->Failed());
    EXPECT_NE(task.Result()->error->find("refused"), std::string::npos) << *task.Result()->error;
    EXPECT_EQ(events, 0);
    // The attempt is announced before it fails, but no status line follows, as the connection
    // never got as far as having a status.
    EXPECT_EQ(Logged("Connecting to: "), 1);
    EXPECT_EQ(Logged("Connect status: "), 0);
}

TEST_F(WsClientTest, AHandshakeThatIsRejectedFailsTheTask) {
    TestWsServer server(
        [](Ws& ws) {
            const char reply[] = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
            // The reply goes to the layer below the WebSocket stream, as plain HTTP bytes. The 1
            // taken off the size leaves out the literal's terminating zero, which is no part of
            // the reply.
            boost::asio::write(ws.next_layer(), boost::asio::buffer(reply, sizeof reply - 1));
        },
        false);
    auto client = MakeClient(server.Url());
    auto task = client->Connect();
    ASSERT_TRUE(PumpUntil([&] { return task.IsDone(); }));
    EXPECT_TRUE(task.Result()->Failed());
    EXPECT_FALSE(client->IsConnectionOpen());
}

TEST_F(WsClientTest, QueuesWholeTextMessagesAndDropsEmptyAndBinaryOnes) {
    // Long enough to need several reads or a growing buffer, yet still below the size that logs
    // the warning checked at the end of this test.
    const std::string big(100000, 'b');
    const std::string unicode = "Grüße, ☕ and 🎬";
    TestWsServer server([&](Ws& ws) {
        ws.text(true);
        // The first argument says whether the frame ends the message. Two unfinished frames and a
        // final one make a single message, so the client has to join them into "one two three" and
        // queue it once.
        ws.write_some(false, boost::asio::buffer(std::string("one ")));
        ws.write_some(false, boost::asio::buffer(std::string("two ")));
        ws.write_some(true, boost::asio::buffer(std::string("three")));
        TestWsServer::WriteText(ws, big);
        // The empty message must vanish without stopping the receiver, which the text sent right
        // after it shows.
        TestWsServer::WriteText(ws, "");
        TestWsServer::WriteText(ws, "after empty");
        TestWsServer::WriteText(ws, unicode);
        ws.binary(true);
        // The explicit length 3 is needed because the first byte is zero: built from the bare
        // literal, the string would be empty.
        ws.write(boost::asio::buffer(std::string("\x00\xff\x10", 3)));
        TestWsServer::WriteText(ws, "after binary");
        TestWsServer::ReadUntilClosed(ws);
    });
    auto client = MakeClient(server.Url());
    ASSERT_TRUE(ConnectOpen(*client));
    // Seven messages are sent, and the empty and the binary one are dropped, which leaves 5. As
    // "after binary" was sent last and is expected at index 4, a dropped message that slipped into
    // the queue would shift the later ones and show up.
    auto got = Drain(*client, 5);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0], "one two three");
    EXPECT_EQ(got[1], big);
    EXPECT_EQ(got[2], "after empty");
    EXPECT_EQ(got[3], unicode);
    EXPECT_EQ(got[4], "after binary");
    EXPECT_EQ(Logged("Message is bigger than expected!"), 0);
}

TEST_F(WsClientTest, SendsEachMessageAsOneTextFrameInOrderAndWaitsForTheConnection) {
    std::promise<std::vector<std::string>> received;
    TestWsServer server([&](Ws& ws) {
        std::vector<std::string> got;
        boost::beast::flat_buffer buffer;
        for (int i = 0; i < 3; ++i) {
            ws.read(buffer);
            got.push_back((ws.got_text() ? "text:" : "binary:") +
                          boost::beast::buffers_to_string(buffer.data()));
            // read() appends to the buffer, so without this the second entry would start with the
            // text of the first.
            buffer.clear();
        }
        received.set_value(got);
        TestWsServer::ReadUntilClosed(ws);
    });
    auto client = MakeClient(server.Url());
    client->Send("queued before connect");  // waits for the connection to open
    ASSERT_TRUE(ConnectOpen(*client));
    client->Send("Grüße ☕");
    // An empty message is dropped on the way in but not on the way out: the server must see it as
    // a text frame of its own, the third of the three it reads.
    client->Send("");
    auto future = received.get_future();
    // The wait is bounded so that a message that never arrives shows up as a failed assertion,
    // where get() alone could block for good.
    ASSERT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(future.get(),
              (std::vector<std::string>{"text:queued before connect", "text:Grüße ☕", "text:"}));
}

TEST_F(WsClientTest, AServerCloseFrameEndsTheConnectionWithoutAnError) {
    TestWsServer server([](Ws& ws) {
        // Waiting for the client's "go" keeps the close from arriving before ConnectOpen has
        // returned.
        TestWsServer::ReadText(ws);
        TestWsServer::WriteText(ws, "last words");
        ws.close(websocket::close_reason(websocket::close_code::going_away, "Server stopping"));
        TestWsServer::ReadUntilClosed(ws);
    });
    auto client = MakeClient(server.Url());
    ASSERT_TRUE(ConnectOpen(*client));
    client->Send("go");
    EXPECT_EQ(Drain(*client, 1), (std::vector<std::string>{"last words"}));
    // A close frame leads to Closed, whereas a connection lost without one leads to Aborted, as
    // the next test expects.
    ASSERT_TRUE(PumpUntil([&] { return client->State() == SocketState::Closed; }));
    EXPECT_EQ(Logged("WebSocket closed: 1001 Server stopping"), 1);
    EXPECT_EQ(sink.Count(LogLevel::Warning, "receive failed"), 0);
}

TEST_F(WsClientTest, ADroppedConnectionEndsBothWorkersWithALogLine) {
    TestWsServer server([](Ws& ws) {
        TestWsServer::ReadText(ws);
        TestWsServer::Drop(ws);
    });
    auto client = MakeClient(server.Url());
    ASSERT_TRUE(ConnectOpen(*client));
    client->Send("go");
    ASSERT_TRUE(PumpUntil([&] { return client->State() == SocketState::Aborted; }));
    EXPECT_EQ(sink.Count(LogLevel::Warning, "WebSocket receive failed"), 1);
    // The receiver has already noticed the loss, but the sender only learns of it when it tries to
    // write, so it is given two messages to fail on.
    client->Send("one");
    client->Send("two");
    ASSERT_TRUE(PumpUntil([&] { return Logged("WebSocket send failed") > 0; }));
    // The pause gives the second message time to log a failure too. The count staying at 1 shows
    // that the sender stopped at its first failure.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Logged("WebSocket send failed"), 1);
}

TEST_F(WsClientTest, LargeMessagesWarnOnceAndPast64MiBTheClientCloses) {
    // A little over the size that triggers the warning. Such a message is still delivered whole,
    // as the size check after Drain shows.
    const std::string large(WsClient::MAXREADSIZE + 1000, 'l');
    TestWsServer server([&](Ws& ws) {
        TestWsServer::WriteText(ws, large);
        // 68 MiB in 4 MiB frames of one message; the client gives up after 64 MiB (and, with
        // the rest unread, resets the connection after its 1009 close frame).
        std::string chunk(4 << 20, 'x');
        boost::system::error_code ec;
        ws.text(true);
        // Only frame 16, the last of the 17, ends the message. The error_code overload matters:
        // the client resets the connection part of the way through, which should end this loop and
        // not throw out of the script.
        for (int i = 0; i < 17 && !ec; ++i) ws.write_some(i == 16, boost::asio::buffer(chunk), ec);
        TestWsServer::ReadUntilClosed(ws);
    });
    auto client = MakeClient(server.Url());
    ASSERT_TRUE(ConnectOpen(*client));
    auto got = Drain(*client, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].size(), large.size());
    ASSERT_TRUE(PumpUntil([&] { return client->State() == SocketState::Closed; }, 20));
    // One warning comes from the large message that was delivered and one from the message that
    // was given up.
    EXPECT_EQ(sink.Count(LogLevel::Warning, "Message is bigger than expected!"),
              2);  // once per message
    EXPECT_EQ(sink.Count(LogLevel::Warning, "connection closed with status 1009"), 1);
    std::string none;
    // Drain took the first message, so an empty queue here means that no part of the oversized one
    // was handed on.
    EXPECT_FALSE(client->receiveQueue().try_dequeue(none));
}

TEST_F(WsClientTest, InvalidUtf8IsABrokenConnection) {
    TestWsServer server([](Ws& ws) {
        TestWsServer::ReadText(ws);
        // In UTF-8, C3 opens a two-byte character and must be followed by a byte from 80 to BF; 28
        // is a plain "(", so the text is invalid.
        TestWsServer::WriteText(ws, std::string("bad \xC3\x28 bytes"));
        TestWsServer::ReadUntilClosed(ws);
    });
    auto client = MakeClient(server.Url());
    ASSERT_TRUE(ConnectOpen(*client));
    client->Send("go");
    ASSERT_TRUE(PumpUntil([&] { return !client->IsConnectionOpen(); }));
    EXPECT_EQ(sink.Count(LogLevel::Warning, "WebSocket receive failed"), 1);
}

TEST_F(WsClientTest, DisconnectSendsANormalClose) {
    std::promise<int> closeCode;
    TestWsServer server([&](Ws& ws) { closeCode.set_value(TestWsServer::ReadUntilClosed(ws)); });
    auto client = MakeClient(server.Url());
    ASSERT_TRUE(ConnectOpen(*client));
    auto task = client->Disconnect();
    // Checked before any pumping: the connection stops counting as open as soon as Disconnect is
    // called, not when the close handshake ends.
    EXPECT_FALSE(client->IsConnectionOpen());
    ASSERT_TRUE(PumpUntil([&] { return task.IsDone(); }));
    EXPECT_FALSE(task.Result()->Failed()) << *task.Result()->error;
    EXPECT_EQ(closeCode.get_future().get(), 1000);
    // With nothing left to close, a second call must still complete its task, and with an error,
    // so that a caller waiting on it is not left hanging.
    auto again = client->Disconnect();
    PumpUntil([&] { return again.IsDone(); });
    EXPECT_TRUE(again.Result()->Failed());
}

// A close the user asked for that is still under way when the client is destroyed: the
// destructor's own close must still end. (The destructor once waited for ever when the user's
// close finished first and cancelled the destructor's timer; the thousand-cycle soak caught it,
// this loop only guards the path cheaply.)
TEST_F(WsClientTest, DestroyingTheClientRightAfterDisconnectEnds) {
    TestWsServer server([](Ws& ws) { TestWsServer::ReadUntilClosed(ws); });
    for (int i = 0; i < 100; ++i) {
        auto client = MakeClient(server.Url());
        ASSERT_TRUE(ConnectOpen(*client));
        client->Disconnect();
        // Odd rounds wait from 0 to 1200 microseconds (round 1 waits 200, round 7 waits 0, round
        // 13 waits 1200) and even rounds not at all, so the destructor meets the close at
        // different stages.
        if (i % 2) std::this_thread::sleep_for(std::chrono::microseconds(200 * (i % 7)));
    }  // ctest's time-out is the guard: each destruction must return
}

TEST_F(WsClientTest, DestroyingTheClientClosesAndEndsPromptlyInEveryState) {
    // A promise can be set only once, so just one client may connect to the server that uses it.
    std::promise<int> closeCode;
    TestWsServer open([&](Ws& ws) { closeCode.set_value(TestWsServer::ReadUntilClosed(ws)); });
    // Accepts TCP but never answers the upgrade.
    TestWsServer silent(
        [](Ws& ws) {
            boost::system::error_code ec;
            char byte;
            // Reading until an error keeps the socket open for as long as the client holds on,
            // leaving its upgrade request unanswered.
            ws.next_layer().read_some(boost::asio::buffer(&byte, 1), ec);
            while (!ec) ws.next_layer().read_some(boost::asio::buffer(&byte, 1), ec);
        },
        false);

    auto start = std::chrono::steady_clock::now();
    {
        auto client = MakeClient(open.Url());
        ASSERT_TRUE(ConnectOpen(*client));
    }
    // The client was destroyed at the brace above without a Disconnect, so the 1000 shows that the
    // destructor itself sends a normal close.
    EXPECT_EQ(closeCode.get_future().get(), 1000);
    {
        auto client = MakeClient(silent.Url());
        client->Connect();
        // Gives the attempt time to reach the wait for the upgrade reply, so the client is
        // destroyed in mid-handshake.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    { auto never = MakeClient("ws://127.0.0.1:9"); }
    // One limit covers all three clients: connected, still connecting and never connected. A
    // destructor that sat out a long handshake or close time-out would exceed it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    dispatcher.Drain();  // the abandoned attempt's completion finds nobody
}

TEST_F(WsClientTest, AUrlThatDoesNotParseStartsNothing) {
    EXPECT_THROW(MakeClient("ws://:3000"), UrlParseError);
    // "looping" is part of the start line of both the receiver and the sender, so a count of 0
    // shows that neither worker got started.
    EXPECT_EQ(Logged("looping"), 0);
}

}  // namespace
}  // namespace tally::test
