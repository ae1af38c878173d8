// The mixer and the program preview against obs-sim (5.x) flooding level meters for 12 audio
// inputs at 20 Hz, with the app's real main screen painting offscreen.
//   Frames: the median time of a frame that handles a meter message with the mixer open,
//     against the same-run baseline of a connected main-screen frame (the mixer closed; the
//     meters then are not subscribed).
//   Whole app: CPU of the app over TALLY_COST_SECONDS (20 by default) as a share of one core,
//     read from /proc/<pid>/stat of a child process that runs the app (the same App the tally
//     binary runs, at the window's frame pace of 16 ms), connected, with the main screen only
//     (baseline), the mixer open, and the preview open (two screenshots a second).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "ObsSimServer.h"
#include "app/App.h"
#include "events/SessionCounter.h"
#include "link/ServerCommunication.h"
#include "platform/Clock.h"
#include "prompts/MarketingPopupsController.h"
#include "screens/MixerScreen.h"

namespace tally {
namespace {

namespace fs = std::filesystem;
constexpr int kInputs = 12;

std::unique_ptr<obssim::ObsSimServer> FloodingSim() {
    obssim::SimOptions options;
    options.port = 0;
    options.protocol = 5;
    auto sim = std::make_unique<obssim::ObsSimServer>(options);
    sim->Start();
    sim->WithState([](obssim::ObsState& s) {
        s.streaming = true;
        s.streamStart = obssim::Clock::now();
        for (int n = static_cast<int>(s.AudioNames().size()) + 1; n <= kInputs; ++n) {
            s.audioInputs.push_back("Input " + std::to_string(n));
            s.muted[s.audioInputs.back()] = false;
        }
    });
    return sim;
}

ServerCommunication& Session(App& app) {
    return *app.GetScreen()
                .FindByPath("/Main/ServerCommunication")
                ->GetComponent<ServerCommunication>();
}

bool ConnectApp(App& app, unsigned short port, const std::function<void()>& frame) {
    auto& session = Session(app);
    session.useLocalhost = false;
    session.hostIP = "127.0.0.1";
    session.port = port;
    session.ConnectToServer();
    for (int i = 0; i < 3000 && !session.IsConnected(); ++i) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (int i = 0; i < 60; ++i) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return session.IsConnected();
}

// Median frame time (ms) of frames that each handle what arrived over the last ~50 ms.
void MeasureFrames(benchmark::State& state, bool mixerOpen) {
    auto sim = FloodingSim();
    fs::path dir = fs::temp_directory_path() / ("tally-mixer-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    FakeClock clock;
    MemoryLogSink sink{false};
    AppOptions options;
    options.prefsDir = dir;
    options.clock = &clock;
    options.logSink = &sink;
    {
        App app(options);
        // Past the first runs: no start-up popup over the screens.
        SessionCounter::ResetClassState();
        app.Preferences().SetInt(SessionCounter::prefsKey, 5);
        app.Preferences().SetInt(MarketingPopupsController::kInfoShownKey, 1);
        app.Preferences().SetInt(MarketingPopupsController::kRatedKey, 1);
        app.LoadScreen();
        auto frame = [&] {
            clock.Advance(1.0 / 60);
            app.RunFrame();
        };
        if (!ConnectApp(app, sim->Port(), frame))
            return state.SkipWithError("could not connect to obs-sim");
        Element* mixer = app.GetScreen().FindByPath("/Mixer");
        if (mixerOpen) {
            mixer->SetActive(true);
            for (int i = 0; i < 100; ++i) {
                frame();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            if (mixer->GetComponent<MixerScreen>()->Rows().size() != kInputs)
                return state.SkipWithError("the mixer did not list 12 inputs");
        }
        std::vector<double> times;
        const auto metersBefore = mixer->GetComponent<MixerScreen>()->Model().MeterRevision();
        for (auto _ : state) {
            state.PauseTiming();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));  // one meter message
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            frame();
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        }
        std::sort(times.begin(), times.end());
        state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2];
        state.counters["meter_messages"] = static_cast<double>(
            mixer->GetComponent<MixerScreen>()->Model().MeterRevision() - metersBefore);
    }
    fs::remove_all(dir);
}

void BM_FrameConnectedMainScreenBaseline(benchmark::State& state) {
    MeasureFrames(state, false);
}
BENCHMARK(BM_FrameConnectedMainScreenBaseline)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_FrameMixerOpenMeters12InputsAt20Hz(benchmark::State& state) {
    MeasureFrames(state, true);
}
BENCHMARK(BM_FrameMixerOpenMeters12InputsAt20Hz)->Unit(benchmark::kMillisecond)->Iterations(200);

// utime + stime of a process, in seconds, from /proc/<pid>/stat.
double ProcCpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double CostSeconds() {
    const char* env = std::getenv("TALLY_COST_SECONDS");
    return env ? std::atof(env) : 20.0;
}

// CPU share of the app connected to `port`, with `screen` ("", "/Mixer", "/Preview") open,
// measured after it settled for two seconds.
double ChildCpuShare(unsigned short port, const std::string& screen) {
    fs::path dir = fs::temp_directory_path() / ("tally-mixer-app-" + std::to_string(::getpid()));
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("TALLY_PREFS_DIR", dir.c_str(), 1);
        ::setenv("TALLY_MIXER_CHILD_PORT", std::to_string(port).c_str(), 1);
        ::setenv("TALLY_MIXER_CHILD_SCREEN", screen.c_str(), 1);
        ::execl("/proc/self/exe", "tally_mixer_bench", static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double before = ProcCpuSeconds(pid);
    const double seconds = CostSeconds();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double after = ProcCpuSeconds(pid);
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    fs::remove_all(dir);
    return (after - before) / seconds;
}

void AppCpu(benchmark::State& state, const std::string& screen) {
    auto sim = FloodingSim();
    long screenshots = 0;
    for (auto _ : state) {
        sim->WithState([&](obssim::ObsState& s) { screenshots = -s.screenshotsSent; });
        state.counters["core_share_%"] = 100 * ChildCpuShare(sim->Port(), screen);
        sim->WithState([&](obssim::ObsState& s) { screenshots += s.screenshotsSent; });
    }
    state.counters["screenshots"] = static_cast<double>(screenshots);
}

void BM_AppCpuConnectedMainScreenBaseline(benchmark::State& state) {
    AppCpu(state, "");
}
BENCHMARK(BM_AppCpuConnectedMainScreenBaseline)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
void BM_AppCpuMixerOpenMeters12InputsAt20Hz(benchmark::State& state) {
    AppCpu(state, "/Mixer");
}
BENCHMARK(BM_AppCpuMixerOpenMeters12InputsAt20Hz)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
void BM_AppCpuPreviewOpenTwoPerSecond(benchmark::State& state) {
    AppCpu(state, "/Preview");
}
BENCHMARK(BM_AppCpuPreviewOpenTwoPerSecond)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

volatile std::sig_atomic_t gStop = 0;

int RunChild(unsigned short port, const std::string& screen) {
    std::signal(SIGTERM, [](int) { gStop = 1; });
    App app;
    if (!app.LoadScreen()) return 1;
    if (!ConnectApp(app, port, [&] { app.RunFrame(); })) return 2;
    if (!screen.empty()) app.GetScreen().FindByPath(screen)->SetActive(true);
    auto next = std::chrono::steady_clock::now();
    while (!gStop) {
        app.RunFrame();
        next += std::chrono::milliseconds(16);
        std::this_thread::sleep_until(next);
    }
    return 0;
}

}  // namespace
}  // namespace tally

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (const char* port = std::getenv("TALLY_MIXER_CHILD_PORT")) {
        const char* screen = std::getenv("TALLY_MIXER_CHILD_SCREEN");
        return tally::RunChild(static_cast<unsigned short>(std::atoi(port)), screen ? screen : "");
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
