// The link's costs against bare Boost baselines measured in the same run:
//   command to wire: SendCommand until a loopback server has read the whole message, vs a bare
//                    Beast client writing the same bytes;
//   reply to queue:  a server's reply until it is in the client's receive queue, vs a bare Beast
//                    read loop;
//   HandleMessage:   each of the five reply kinds, vs Boost.JSON parsing alone.
#include <benchmark/benchmark.h>

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <boost/json/parse.hpp>
#include <semaphore>
#include <thread>

#include "link/OBSResponseHandler.h"
#include "link/SessionFixture.h"
#include "link/WsClient.h"

namespace {

namespace net = boost::asio;
namespace websocket = boost::beast::websocket;
using tcp = net::ip::tcp;
using SyncWs = websocket::stream<tcp::socket>;

// Sent by LoopbackServer for each requested reply and also parsed as kind 1 in Reply(), so the
// queue and parsing rows concern the same bytes.
const std::string kStreamingStatusReply =
    R"({"message-id":"sstats","preview-only":false,"rec-timecode":"00:00:02.566","recording":true,"recording-paused":false,"status":"ok","streaming":false,"virtualcam":false})";

// One connection at a time: counts whole messages read, and on request writes replies. Its
// threads block while there is nothing to do (a read, a semaphore), so they take no core from
// the client being measured.
class LoopbackServer {
public:
    // Port 0 lets the system pick a free port, which Port() reads back once bind has run.
    // Listening starts before the thread does, so a client may connect as soon as the constructor
    // returns, even if Run() has not reached accept yet.
    LoopbackServer() {
        acceptor_.open(tcp::v4());
        acceptor_.bind({net::ip::make_address("127.0.0.1"), 0});
        acceptor_.listen();
        thread_ = std::thread([this] { Run(); });
    }
    // Run() can be blocked in three places, and each gets its own wake-up: the semaphore for the
    // writer, a socket shutdown for the read, a throwaway connection for the accept. stop_ is set
    // before them all, so a thread that wakes sees it and leaves instead of waiting again;
    // otherwise the join would hang.
    ~LoopbackServer() {
        stop_ = true;
        replies_.release();
        if (auto* ws = current_.load()) {
            boost::system::error_code ec;
            ws->next_layer().shutdown(tcp::socket::shutdown_both, ec);
        }
        // Wakes an accept that waits for the next connection.
        net::io_context ioc;
        tcp::socket poke(ioc);
        boost::system::error_code ec;
        poke.connect({net::ip::make_address("127.0.0.1"), Port()}, ec);
        thread_.join();
    }
    std::string Url() const {
        return "ws://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port());
    }
    unsigned short Port() const { return acceptor_.local_endpoint().port(); }
    std::atomic<long> received{0};
    // Any thread: the server writes one more reply.
    void RequestReply() { replies_.release(); }

private:
    void Run() {
        while (!stop_) {
            tcp::socket socket(ioc_);
            boost::system::error_code accepted;
            acceptor_.accept(socket, accepted);
            // After stop_ is set, the accepted socket may be just the destructor's wake-up
            // connection, so it must not get a WebSocket handshake.
            if (stop_ || accepted) return;
            SyncWs ws(std::move(socket));
            ws.accept(accepted);
            if (accepted) continue;
            // Published before the writer starts, because the writer compares it with its own
            // stream and would quit at its first permit if it were still null.
            current_ = &ws;
            std::thread writer([&] {
                boost::system::error_code ec;
                for (;;) {
                    replies_.acquire();
                    // A permit means either "write one reply" or "look whether to quit", and this
                    // check tells them apart. A failed write shows up here too, at the next
                    // permit.
                    if (stop_ || ec || current_.load() != &ws) return;
                    ws.text(true);
                    ws.write(net::buffer(kStreamingStatusReply), ec);
                }
            });
            boost::beast::flat_buffer buffer;
            boost::system::error_code ec;
            while (!ec) {
                ws.read(buffer, ec);
                // read() appends to the buffer, so without this it would grow by one message each
                // time.
                buffer.clear();
                if (!ec) received.fetch_add(1, std::memory_order_release);
            }
            // The order matters: clear the pointer, then release, so that the woken writer finds a
            // mismatch and returns. The join must come before ws leaves scope, since the writer
            // uses it by reference.
            current_ = nullptr;
            replies_.release();
            writer.join();
        }
    }
    net::io_context ioc_;
    // Built from ioc_, so it has to be declared after it.
    tcp::acceptor acceptor_{ioc_};
    std::atomic<bool> stop_{false};
    std::atomic<SyncWs*> current_{nullptr};
    std::counting_semaphore<> replies_{0};
    std::thread thread_;
};

// The counter is a running total that is never reset, so callers pass a rising target: the third
// message is waited for with 3. The acquire load pairs with the server's release increment.
// Spinning keeps this thread's own wake-up delay out of the measurement.
void SpinUntil(const std::atomic<long>& counter, long target) {
    while (counter.load(std::memory_order_acquire) < target) {
    }
}

void BM_CommandToWire(benchmark::State& state) {
    LoopbackServer server;
    tally::test::SessionFixture f;
    f.session->useLocalhost = false;
    f.session->hostIP = "127.0.0.1";
    f.session->port = server.Port();
    f.session->ConnectToServer();
    f.PumpUntil([&] { return f.opened > 0; });
    long target = 0;
    for (auto _ : state) {
        f.session->SendCommand(tally::OBSServerCommands::StartRecording, "");
        SpinUntil(server.received, ++target);
    }
    f.session->Disconnect();
    // Disconnecting finishes over later frames, so they are pumped until the client is gone, while
    // the server still exists.
    f.PumpUntil([&] { return f.session->client() == nullptr; });
    f.Frame();
}
// Wall time, because part of the measured path runs on the server's thread, which this thread's
// CPU time leaves out.
BENCHMARK(BM_CommandToWire)->UseRealTime();

void BM_BareBeastWrite(benchmark::State& state) {
    LoopbackServer server;
    net::io_context ioc;
    SyncWs ws(ioc);
    ws.next_layer().connect({net::ip::make_address("127.0.0.1"), server.Port()});
    ws.handshake("127.0.0.1", "/");
    ws.auto_fragment(false);
    ws.text(true);
    const std::string message =
        R"({"request-type":"StartRecording","message-id":"abcdefghijklmnop"})";
    long target = 0;
    for (auto _ : state) {
        ws.write(net::buffer(message));
        SpinUntil(server.received, ++target);
    }
    // The close frame ends the server's read with an error, so it is not counted as a message.
    ws.close(websocket::close_code::normal);
}
BENCHMARK(BM_BareBeastWrite)->UseRealTime();

void BM_ReplyToQueue(benchmark::State& state) {
    LoopbackServer server;
    tally::MemoryLogSink sink;
    tally::Log log(sink);
    tally::Dispatcher dispatcher;
    tally::WsClient client(server.Url(), log, dispatcher);
    auto task = client.Connect();
    while (!client.IsConnectionOpen()) std::this_thread::yield();
    std::string text;
    for (auto _ : state) {
        server.RequestReply();
        // One reply is requested per iteration and taken before the next request, so replies do
        // not pile up in the queue.
        while (!client.receiveQueue().try_dequeue(text)) {
        }
    }
    dispatcher.Drain();
}
BENCHMARK(BM_ReplyToQueue)->UseRealTime();

void BM_BareBeastRead(benchmark::State& state) {
    LoopbackServer server;
    net::io_context ioc;
    SyncWs ws(ioc);
    ws.next_layer().connect({net::ip::make_address("127.0.0.1"), server.Port()});
    ws.handshake("127.0.0.1", "/");
    boost::beast::flat_buffer buffer;
    for (auto _ : state) {
        server.RequestReply();
        ws.read(buffer);
        benchmark::DoNotOptimize(buffer.data());
        // Cleared only after data() has been used, since that is a view into this buffer.
        buffer.clear();
    }
    ws.close(websocket::close_code::normal);
}
BENCHMARK(BM_BareBeastRead)->UseRealTime();

// Scenes are numbered from 1, with a comma before each but the first; a count of 0 gives an empty
// array.
std::string SceneList(int count) {
    std::string text = R"({"current-scene":"Scene 1","message-id":"slist","scenes":[)";
    for (int i = 1; i <= count; ++i) {
        if (i > 1) text += ",";
        text +=
            R"({"name":"Scene )" + std::to_string(i) +
            R"(","sources":[{"alignment":5,"cx":640.0,"cy":360.0,"id":1,"locked":false,"muted":false,"name":"Color 1","render":true,"source_cx":640,"source_cy":360,"type":"color_source_v3","volume":1.0,"x":0.0,"y":0.0}]})";
    }
    return text + R"(],"status":"ok"})";
}

// kind must be 0 to 4. The array is built on the first call, before the timed loop, and lives
// until exit, so the returned reference stays valid.
const std::string& Reply(int kind) {
    static const std::string replies[] = {
        R"({"message-id":"stats","stats":{"average-frame-time":4.2642110000000004,"cpu-usage":2.8071125552847733,"fps":30.000000300000007,"free-disk-space":79972.76171875,"memory-usage":210.40625,"output-skipped-frames":0,"output-total-frames":0,"render-missed-frames":1,"render-total-frames":2219},"status":"ok"})",
        kStreamingStatusReply,
        R"({"desktop-1":"Desktop Audio","desktop-2":"Desktop Audio 2","message-id":"ssources","mic-1":"Mic/Aux","status":"ok"})",
        R"({"message-id":"getmute","muted":false,"name":"Desktop Audio","status":"ok"})",
        SceneList(20),
    };
    return replies[kind];
}
// Same order as the array in Reply(): both are indexed by the benchmark's argument.
const char* kKinds[] = {"stats", "sstats", "ssources", "getmute", "slist20"};

void BM_HandleMessage(benchmark::State& state) {
    const std::string& text = Reply(static_cast<int>(state.range(0)));
    tally::OBSStats stats;
    // The name the getmute reply carries.
    stats.desktopAudio1 = "Desktop Audio";
    int asked = 0;
    tally::OBSResponseHandler::RequestAudioMute ask = [&](const std::optional<std::string>&) {
        ++asked;
    };
    // stats is kept between iterations, so every pass after the first writes over values already
    // filled in.
    for (auto _ : state) {
        tally::OBSResponseHandler::Handle(text, stats, ask);
        benchmark::DoNotOptimize(stats);
    }
    state.SetLabel(kKinds[state.range(0)]);
}
// Both ends are included, giving five runs, one per kind.
BENCHMARK(BM_HandleMessage)->DenseRange(0, 4);

void BM_BoostJsonParse(benchmark::State& state) {
    const std::string& text = Reply(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The parsed value is destroyed within each iteration, so freeing it is timed as well.
        auto value = boost::json::parse(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetLabel(kKinds[state.range(0)]);
}
BENCHMARK(BM_BoostJsonParse)->DenseRange(0, 4);

}  // namespace

BENCHMARK_MAIN();
