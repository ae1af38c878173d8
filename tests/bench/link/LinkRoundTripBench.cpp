// One request and its reply against the same instant obs-websocket 4.x server (a
// GetStreamingStatus and its answer), four ways, each run in this process:
//   BareBeastSync:    a synchronous Beast client: write, read, Boost.JSON parse (the baseline);
//   ObsWebSocketJs:   obs-websocket-js 4.0.3 in a node child process, its own timings (skipped
//                     when node or the package is not there; see install-obs-websocket-js.sh);
//   WsClient:         the WebSocket client alone: Send, the reply taken from the receive queue,
//                     Boost.JSON parse; the waiting thread sleeps until the queue's waker rings
//                     (as the app's UI thread sleeps in its event loop);
//   Link:             the OBS session: SendCommand(StreamingStatus), then a frame each time
//                     the dispatcher's wake handler rings (the app's frames on demand), until the
//                     session has handed the reply to its handler (parsed, applied).
// Every waiting thread sleeps, none spins: the bare client in its blocking read, the others on a
// futex their waker rings, so each row pays for its thread wake-ups as the app would.
// Counters: x_bare and x_js are a row's time over the baseline's and over obs-websocket-js's,
// measured earlier in the same run (with --benchmark_repetitions, over the median of their
// repetitions so far, so the "median" aggregates compare like with like).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <boost/json/parse.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "InstantObs4Server.h"
#include "link/SessionFixture.h"
#include "link/WsClient.h"

namespace {

namespace net = boost::asio;
namespace websocket = boost::beast::websocket;
using Clock = std::chrono::steady_clock;

const std::string kRequest =
    R"({"request-type":"GetStreamingStatus","message-id":"abcdefghijklmnop"})";

// The time per round trip of each repetition of the two baselines so far.
std::vector<double> bareRuns, jsRuns;

// The fastest of the repetitions (--benchmark_repetitions=N): the run least disturbed by
// whatever else the machine does.
double Min(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double NsPerIteration(Clock::time_point start, benchmark::State& state) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
           static_cast<double>(state.iterations());
}

// A thread's sleep until another rings, on a futex (std::atomic wait and notify).
class Doorbell {
public:
    void Ring() {
        rung_.fetch_add(1, std::memory_order_release);
        rung_.notify_one();
    }
    // Sleeps until Ring() was called since the last Wait() returned.
    void Wait() {
        rung_.wait(seen_, std::memory_order_acquire);
        seen_ = rung_.load(std::memory_order_acquire);
    }

private:
    std::atomic<unsigned> rung_{0};
    unsigned seen_ = 0;
};

void Ratios(benchmark::State& state, double ns) {
    if (!bareRuns.empty()) state.counters["x_bare"] = ns / Median(bareRuns);
    if (!jsRuns.empty()) state.counters["x_js"] = ns / Median(jsRuns);
}

void BM_RoundTrip_BareBeastSync(benchmark::State& state) {
    tally::bench::InstantObs4Server server;
    net::io_context ioc;
    websocket::stream<net::ip::tcp::socket> ws(ioc);
    ws.next_layer().connect({net::ip::make_address("127.0.0.1"), server.Port()});
    ws.next_layer().set_option(net::ip::tcp::no_delay(true));
    ws.handshake("127.0.0.1", "/");
    ws.auto_fragment(false);
    ws.text(true);
    boost::beast::flat_buffer buffer;
    auto start = Clock::now();
    for (auto _ : state) {
        ws.write(net::buffer(kRequest));
        ws.read(buffer);
        auto data = buffer.cdata();
        auto reply = boost::json::parse(
            std::string_view(static_cast<const char*>(data.data()), data.size()));
        benchmark::DoNotOptimize(reply);
        buffer.clear();
    }
    bareRuns.push_back(NsPerIteration(start, state));
    ws.close(websocket::close_code::normal);
}
BENCHMARK(BM_RoundTrip_BareBeastSync)->UseRealTime()->ComputeStatistics("min", Min);

// Where obs-websocket-js is installed: TALLY_NODE_MODULES, else the build tree's node folder.
std::filesystem::path NodeModules() {
    if (const char* env = std::getenv("TALLY_NODE_MODULES")) return env;
    return TALLY_NODE_MODULES;
}

void BM_RoundTrip_ObsWebSocketJs(benchmark::State& state) {
    const auto modules = NodeModules();
    if (!std::filesystem::exists(modules / "obs-websocket-js" / "package.json")) {
        state.SkipWithError(("obs-websocket-js is not installed in " + modules.string() +
                             " (tests/bench/link/install-obs-websocket-js.sh)")
                                .c_str());
        return;
    }
    if (std::system("node --version >/dev/null 2>&1") != 0) {
        state.SkipWithError("node is not installed");
        return;
    }
    tally::bench::InstantObs4Server server;
    const long count = static_cast<long>(state.max_iterations);
    // Paths from this build and a port number: nothing outside comes into the command.
    const std::string command = "NODE_PATH='" + modules.string() + "' node '" +
                                TALLY_BENCH_SOURCE_DIR "/obs-websocket-js-roundtrip.js' " +
                                std::to_string(server.Port()) + " " + std::to_string(count);
    FILE* child = popen(command.c_str(), "r");
    std::string out;
    char chunk[256];
    while (child && std::fgets(chunk, sizeof chunk, child)) out += chunk;
    if (!child || pclose(child) != 0 || out.empty()) {
        state.SkipWithError("the node client failed (see its message above)");
        return;
    }
    auto result = boost::json::parse(out).as_object();
    const double ns =
        result.at("nanoseconds").to_number<double>() / result.at("roundTrips").to_number<double>();
    for (auto _ : state) state.SetIterationTime(ns * 1e-9);
    jsRuns.push_back(ns);
    if (!bareRuns.empty()) state.counters["x_bare"] = ns / Median(bareRuns);
}
BENCHMARK(BM_RoundTrip_ObsWebSocketJs)
    ->Iterations(20000)
    ->UseManualTime()
    ->ComputeStatistics("min", Min);

void BM_RoundTrip_WsClient(benchmark::State& state) {
    tally::bench::InstantObs4Server server;
    tally::MemoryLogSink sink;
    tally::Log log(sink);
    tally::Dispatcher dispatcher;
    tally::WsClient client(server.Url(), log, dispatcher);
    Doorbell doorbell;
    client.receiveQueue().SetWaker([&doorbell] { doorbell.Ring(); });
    client.Connect();
    while (client.IsConnecting()) std::this_thread::yield();
    if (!client.IsConnectionOpen()) {
        state.SkipWithError("could not connect");
        return;
    }
    std::string text;
    auto start = Clock::now();
    for (auto _ : state) {
        client.Send(kRequest);
        while (!client.receiveQueue().try_dequeue(text)) doorbell.Wait();
        auto reply = boost::json::parse(text);
        benchmark::DoNotOptimize(reply);
    }
    Ratios(state, NsPerIteration(start, state));
    dispatcher.Drain();
}
BENCHMARK(BM_RoundTrip_WsClient)->UseRealTime()->ComputeStatistics("min", Min);

void BM_RoundTrip_Link(benchmark::State& state) {
    tally::bench::InstantObs4Server server;
    tally::test::SessionFixture f;
    f.session->useLocalhost = false;
    f.session->hostIP = "127.0.0.1";
    f.session->port = server.Port();
    Doorbell doorbell;
    f.platform.dispatcher.SetWakeHandler([&doorbell] { doorbell.Ring(); });
    f.session->ConnectToServer();
    if (!f.PumpUntil([&] { return f.opened > 0; })) {
        state.SkipWithError("could not connect");
        return;
    }
    long handled = 0;
    f.session->MessageReceived.Add([&](const std::string&) { ++handled; });
    auto start = Clock::now();
    for (auto _ : state) {
        const long before = handled;
        f.session->SendCommand(tally::OBSServerCommands::StreamingStatus, "");
        while (handled == before) {
            doorbell.Wait();
            f.Frame();
        }
    }
    Ratios(state, NsPerIteration(start, state));
    f.session->MessageReceived.Clear();
    f.session->Disconnect();
    f.PumpUntil([&] { return f.session->client() == nullptr; });
    f.Frame();
    f.platform.dispatcher.SetWakeHandler(nullptr);
}
BENCHMARK(BM_RoundTrip_Link)->UseRealTime()->ComputeStatistics("min", Min);

}  // namespace

BENCHMARK_MAIN();
