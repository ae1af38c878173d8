// What the app costs while it waits, with the real main screen painting offscreen.
//   Frames: one frame connected to obs-sim (streaming) and polling with the 3 x 4 grid, against
//     the same-run baseline of one frame on the connect dialog with nothing connected.
//   Start: from constructing the app to its first painted frame.
//   Memory: resident memory after start and after an hour of simulated polling (fake clock,
//     ten frames a simulated second, replies from obs-sim).
//   Whole app: CPU of the real `tally` binary (offscreen) over TALLY_COST_SECONDS (60 by
//     default) idle on the connect dialog, and connected to obs-sim while it streams, read
//     with getrusage of the child.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "ObsSimServer.h"
#include "app/App.h"
#include "link/ServerCommunication.h"
#include "platform/Clock.h"

namespace tally {
namespace {

namespace fs = std::filesystem;

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

fs::path FreshDir(const std::string& name) {
    fs::path dir =
        fs::temp_directory_path() / ("tally-cost-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The app on the main screen with a fake clock; Connect() dials obs-sim and waits until open.
struct Rig {
    Rig() : dir(FreshDir("rig")) {
        AppOptions options;
        options.prefsDir = dir;
        options.clock = &clock;
        options.logSink = &sink;
        app = std::make_unique<App>(options);
        app->LoadScreen();
        for (int i = 0; i < 3; ++i) Frame();
    }
    ~Rig() {
        app.reset();
        fs::remove_all(dir);
    }
    void Frame(double seconds = 1.0 / 60) {
        clock.Advance(seconds);
        app->RunFrame();
    }
    bool Connect(obssim::ObsSimServer& sim) {
        auto* session = app->GetScreen()
                            .FindByPath("/Main/ServerCommunication")
                            ->GetComponent<ServerCommunication>();
        session->useLocalhost = false;
        session->hostIP = "127.0.0.1";
        session->port = sim.Port();
        session->ConnectToServer();
        for (int i = 0; i < 2000 && !session->IsConnected(); ++i) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The first replies fill the grid and the status strip.
        for (int i = 0; i < 60; ++i) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return session->IsConnected();
    }
    fs::path dir;
    FakeClock clock;
    MemoryLogSink sink{false};
    std::unique_ptr<App> app;
};

std::unique_ptr<obssim::ObsSimServer> StreamingSim() {
    obssim::SimOptions options;
    options.port = 0;
    auto sim = std::make_unique<obssim::ObsSimServer>(options);
    sim->Start();
    sim->WithState([](obssim::ObsState& s) { s.streaming = true; });
    return sim;
}

void BM_FrameConnectDialogIdleBaseline(benchmark::State& state) {
    Rig rig;
    for (auto _ : state) rig.Frame();
    state.counters["paints"] = static_cast<double>(rig.app->Ui().PaintCount());
}
BENCHMARK(BM_FrameConnectDialogIdleBaseline)->Unit(benchmark::kMicrosecond);

void BM_FrameMainConnectedPolling3x4(benchmark::State& state) {
    auto sim = StreamingSim();
    Rig rig;
    if (!rig.Connect(*sim)) return state.SkipWithError("could not connect to obs-sim");
    const long paintsBefore = rig.app->Ui().PaintCount();
    for (auto _ : state) rig.Frame();
    state.counters["paints/frame"] =
        static_cast<double>(rig.app->Ui().PaintCount() - paintsBefore) /
        static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameMainConnectedPolling3x4)->Unit(benchmark::kMicrosecond);

// A frame that repaints the whole connected main screen: what every visible change costs.
void BM_FrameMainConnectedRepaint(benchmark::State& state) {
    auto sim = StreamingSim();
    Rig rig;
    if (!rig.Connect(*sim)) return state.SkipWithError("could not connect to obs-sim");
    for (auto _ : state) {
        rig.app->Ui().RequestPaint();
        rig.Frame();
    }
}
BENCHMARK(BM_FrameMainConnectedRepaint)->Unit(benchmark::kMicrosecond);

void BM_StartToFirstFrame(benchmark::State& state) {
    fs::path dir = FreshDir("start");
    for (auto _ : state) {
        AppOptions options;
        options.prefsDir = dir;
        MemoryLogSink sink{false};
        options.logSink = &sink;
        App app(options);
        app.LoadScreen();
        app.RunFrame();
        benchmark::DoNotOptimize(app.Frame());
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_ResidentAfterAnHourOfPolling(benchmark::State& state) {
    auto sim = StreamingSim();
    for (auto _ : state) {
        Rig rig;
        state.counters["KiB_start"] = static_cast<double>(ResidentKiB());
        if (!rig.Connect(*sim)) return state.SkipWithError("could not connect to obs-sim");
        state.counters["KiB_connected"] = static_cast<double>(ResidentKiB());
        state.counters["heap_KiB_connected"] = static_cast<double>(mallinfo2().uordblks / 1024);
        for (int i = 0; i < 36000; ++i) {  // an hour at ten frames a simulated second
            rig.Frame(0.1);
            if (i % 500 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));  // replies land
            if (i == 18000) state.counters["KiB_half_hour"] = static_cast<double>(ResidentKiB());
        }
        state.counters["KiB_hour"] = static_cast<double>(ResidentKiB());
        // The simulated hour runs in about a second of real time, far faster than any OBS
        // answers: let what is still in flight arrive, then count what the heap really holds.
        for (int i = 0; i < 100; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            rig.Frame(0.1);
        }
        state.counters["heap_KiB_settled"] = static_cast<double>(mallinfo2().uordblks / 1024);
        state.counters["KiB_settled"] = static_cast<double>(ResidentKiB());
        state.counters["log_lines"] = static_cast<double>(rig.sink.Lines().size());
    }
}
BENCHMARK(BM_ResidentAfterAnHourOfPolling)->Unit(benchmark::kSecond)->Iterations(1);

// CPU of the real app over a while, as a share of one core.
// `port` 0: the real `tally` binary, idle on its connect dialog. Otherwise this benchmark in
// its child mode: the same app and frame pace (a frame every 16 ms, as the window's timer),
// connected to obs-sim on `port` as a tap on Connect would.
double ChildCpuShare(unsigned short port, double seconds) {
    fs::path dir = FreshDir("app");
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("TALLY_PREFS_DIR", dir.c_str(), 1);
        int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 2);
        if (port == 0) {
            ::execl(TALLY_APP_BINARY, "tally", static_cast<char*>(nullptr));
        } else {
            ::setenv("TALLY_COST_CHILD_PORT", std::to_string(port).c_str(), 1);
            ::execl("/proc/self/exe", "tally_cost_bench", static_cast<char*>(nullptr));
        }
        std::_Exit(127);
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    ::kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    fs::remove_all(dir);
    double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                 usage.ru_stime.tv_usec / 1e6;
    return cpu / seconds;
}

double CostSeconds() {
    const char* env = std::getenv("TALLY_COST_SECONDS");
    return env ? std::atof(env) : 60.0;
}

void BM_AppCpuIdleOnConnectDialog(benchmark::State& state) {
    for (auto _ : state) state.counters["core_share_%"] = 100 * ChildCpuShare(0, CostSeconds());
}
BENCHMARK(BM_AppCpuIdleOnConnectDialog)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_AppCpuConnectedWhileStreaming(benchmark::State& state) {
    auto sim = StreamingSim();
    for (auto _ : state)
        state.counters["core_share_%"] = 100 * ChildCpuShare(sim->Port(), CostSeconds());
}
BENCHMARK(BM_AppCpuConnectedWhileStreaming)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

volatile std::sig_atomic_t gStop = 0;

// The child of BM_AppCpuConnectedWhileStreaming: the app connected, a frame every 16 ms.
int RunConnectedChild(unsigned short port) {
    std::signal(SIGTERM, [](int) { gStop = 1; });
    App app;
    if (!app.LoadScreen()) return 1;
    app.RunFrame();
    auto* session = app.GetScreen()
                        .FindByPath("/Main/ServerCommunication")
                        ->GetComponent<ServerCommunication>();
    session->useLocalhost = false;
    session->hostIP = "127.0.0.1";
    session->port = port;
    session->ConnectToServer();
    auto next = std::chrono::steady_clock::now();
    while (!gStop) {
        app.RunFrame();
        next += std::chrono::milliseconds(16);
        std::this_thread::sleep_until(next);
    }
    return session->IsConnected() ? 0 : 2;
}

}  // namespace
}  // namespace tally

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (const char* port = std::getenv("TALLY_COST_CHILD_PORT"))
        return tally::RunConnectedChild(static_cast<unsigned short>(std::atoi(port)));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
