// How long connecting takes, from ConnectToServer() to ConnectionOpened, with frames run back
// to back (no frame pacing), against obs-sim on loopback:
//   4x/plain-client    the baseline: a WsClient that offers no subprotocol and detects nothing
//   4x/detecting       the session's own client: offers "obswebsocket.json", finds 4.x
//   4x/password        the same with a password (GetAuthRequired; the server asks for none)
//   4x/password-auth   the same against a server that wants it (GetAuthRequired, Authenticate)
//   5x, 5x/password    the 5.x protocol: Hello, Identify (with the authentication string),
//   Identified
// The ".../60fps" runs pace frames as the app does (16.7 ms apart), so "frames" counts how many
// frames of the app an attempt takes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

#include "ObsSimServer.h"
#include "link/SessionFixture.h"
#include "link/WsClient.h"

namespace {

using tally::test::SessionFixture;

enum class Client { Plain, Detecting };

void Connect(benchmark::State& state, int protocol, Client client,
             std::optional<std::string> password, std::optional<std::string> serverPassword,
             bool paced = false) {
    obssim::SimOptions options;
    options.port = 0;
    options.protocol = protocol;
    options.password = serverPassword;
    options.events = false;
    obssim::ObsSimServer sim(options);
    sim.Start();
    SessionFixture f;
    f.session->useLocalhost = false;
    f.session->hostIP = "127.0.0.1";
    f.session->port = sim.Port();
    f.session->password = password;
    if (client == Client::Plain) {
        f.session->SetClientFactory([&f](const std::string& url) {
            return std::make_unique<tally::WsClient>(url, f.platform.log, f.platform.dispatcher);
        });
    }
    long frames = 0;
    for (auto _ : state) {
        const int opened = f.opened, ended = f.failed + f.closed;
        f.session->ConnectToServer();
        while (f.opened == opened) {
            f.Frame();
            ++frames;
            if (paced) std::this_thread::sleep_for(std::chrono::microseconds(16667));
            if (f.failed + f.closed != ended) {
                state.SkipWithError("the attempt did not open");
                return;
            }
        }
        state.PauseTiming();
        f.session->Disconnect();
        while (f.session->client() != nullptr) f.Frame();
        state.ResumeTiming();
    }
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}

void Plain4(benchmark::State& s) {
    Connect(s, 4, Client::Plain, {}, {});
}
void Detecting4(benchmark::State& s) {
    Connect(s, 4, Client::Detecting, {}, {});
}
void Password4(benchmark::State& s) {
    Connect(s, 4, Client::Detecting, "secret", {});
}
void PasswordAuth4(benchmark::State& s) {
    Connect(s, 4, Client::Detecting, "secret", "secret");
}
void Detecting5(benchmark::State& s) {
    Connect(s, 5, Client::Detecting, {}, {});
}
void Password5(benchmark::State& s) {
    Connect(s, 5, Client::Detecting, "secret", "secret");
}
void Plain4Paced(benchmark::State& s) {
    Connect(s, 4, Client::Plain, {}, {}, true);
}
void Detecting4Paced(benchmark::State& s) {
    Connect(s, 4, Client::Detecting, {}, {}, true);
}
void Password5Paced(benchmark::State& s) {
    Connect(s, 5, Client::Detecting, "secret", "secret", true);
}

BENCHMARK(Plain4)->Name("connect/4x/plain-client")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Detecting4)->Name("connect/4x/detecting")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Password4)->Name("connect/4x/password")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(PasswordAuth4)
    ->Name("connect/4x/password-auth")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(Detecting5)->Name("connect/5x")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Password5)->Name("connect/5x/password")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Plain4Paced)
    ->Name("connect/4x/plain-client/60fps")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);
BENCHMARK(Detecting4Paced)
    ->Name("connect/4x/detecting/60fps")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);
BENCHMARK(Password5Paced)
    ->Name("connect/5x/password/60fps")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
