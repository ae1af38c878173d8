// The mixer and the program preview against obs-sim (5.x) flooding level meters for 12 audio
// inputs at 20 Hz.
//   Frames: with the app's real main screen painting offscreen, the median time of a frame
//     that handles a meter message with the mixer open, against the same-run baseline of a
//     connected main-screen frame (the mixer closed; the meters then are not subscribed).
//   Whole app: the real `tally` binary under Xvfb, tapped through XTEST as a user taps: on
//     Connect, then on the mixer or the preview button of the status strip (the baseline stays
//     on the connected main screen); its CPU over TALLY_COST_SECONDS (60 by default) from
//     /proc/<pid>/stat as a share of one core, once it settled for two seconds, and its
//     wake-ups (context switches of all its threads per second). The preview asks for about two
//     screenshots a second.
// Xvfb, python3-xlib (tests/bench/cost/x11probe.py) and the release build are assumed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "ObsSimServer.h"
#include "app/App.h"
#include "events/SessionCounter.h"
#include "link/ServerCommunication.h"
#include "platform/Clock.h"
#include "prompts/MarketingPopupsController.h"
#include "screens/MixerScreen.h"
#include "support/OffscreenBenchmarkMain.h"
#include "support/RealAppProcess.h"

namespace tally {
namespace {

namespace fs = std::filesystem;
constexpr int kInputs = 12;

std::unique_ptr<obssim::ObsSimServer> FloodingSim(obssim::SimOptions options = {}) {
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

// ---- the real binary ----

fs::path FreshDir(const std::string& name) {
    fs::path dir =
        fs::temp_directory_path() / ("tally-mixer-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Where the buttons a user taps are, in window coordinates: the app laid out as it starts.
std::map<std::string, Vec2> ButtonCentres() {
    fs::path dir = FreshDir("layout");
    std::map<std::string, Vec2> centres;
    {
        MemoryLogSink sink{false};
        AppOptions options;
        options.prefsDir = dir;
        options.logSink = &sink;
        App app(options);
        app.LoadScreen();
        app.RunFrame();
        app.Ui().LayoutNow();
        for (const char* path : {"/Connect/Dialog/ConnectButton", "/Main/Safe/Status/MixerButton",
                                 "/Main/Safe/Status/PreviewButton"}) {
            const Rect r = app.GetScreen().FindByPath(path)->WorldRect();
            centres[path] = {r.x + r.width / 2, app.Ui().ScreenSize().y - (r.y + r.height / 2)};
        }
    }
    fs::remove_all(dir);
    return centres;
}

void Click(const std::string& display, Vec2 at) {
    test::RunX11Probe(TALLY_X11_PROBE, display,
                      "click Tally " + std::to_string(static_cast<int>(at.x)) + " " +
                          std::to_string(static_cast<int>(at.y)));
}

bool WaitFor(const std::function<bool()>& done, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Whether the last event subscription a client asked for includes the level meters.
bool MetersSubscribed(const std::string& requests) {
    const auto at = requests.rfind("\"eventSubscriptions\":");
    if (at == std::string::npos) return false;
    return (std::atoll(requests.c_str() + requests.find(':', at) + 1) & (1 << 16)) != 0;
}

// The real `tally` binary under Xvfb against the flooding obs-sim: a tap on Connect, then on
// `button` of the status strip (none: the main screen stays), as a user does, through XTEST;
// then its CPU over CostSeconds() from /proc, once it settled for two seconds.
void AppCpu(benchmark::State& state, const std::string& button) {
    test::XServer x;
    if (!x.Ok()) return state.SkipWithError("no Xvfb");
    std::ostringstream requests;  // written and read on obs-sim's thread only
    obssim::SimOptions simOptions;
    simOptions.requestLog = &requests;
    auto sim = FloodingSim(simOptions);
    auto requestsSoFar = [&] {
        std::string text;
        sim->WithState([&](obssim::ObsState&) { text = requests.str(); });
        return text;
    };
    auto screenshots = [&] {
        long n = 0;
        sim->WithState([&](obssim::ObsState& s) { n = s.screenshotsSent; });
        return n;
    };
    const auto centres = ButtonCentres();
    for (auto _ : state) {
        fs::path dir = FreshDir("app");
        test::WriteSettledPreferencesFile(dir, sim->Port());
        test::AppProcess app(TALLY_APP_BINARY, dir, x.name);
        Click(x.name, centres.at("/Connect/Dialog/ConnectButton"));
        if (!WaitFor([&] { return requestsSoFar().find("GetSceneList") != std::string::npos; }, 10))
            return state.SkipWithError("the tap on Connect did not connect");
        std::this_thread::sleep_for(std::chrono::seconds(1));  // the first replies fill the grid
        if (!button.empty()) {
            std::string path = "/Main/Safe/Status/";
            path += button;
            Click(x.name, centres.at(path));
            const bool opened = button == "MixerButton"
                                    ? WaitFor([&] { return MetersSubscribed(requestsSoFar()); }, 10)
                                    : WaitFor([&] { return screenshots() > 0; }, 10);
            if (!opened) {
                std::string error = "the tap on ";
                error += button;
                error += " opened nothing";
                return state.SkipWithError(error.c_str());
            }
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const long screenshots0 = screenshots();
        const test::AppUsage usage = test::WatchUsage(app, test::CostSeconds());
        state.counters["core_share_%"] = usage.coreSharePercent;
        state.counters["wakeups/s"] = usage.wakeupsPerSecond;
        state.counters["screenshots/s"] =
            static_cast<double>(screenshots() - screenshots0) / usage.seconds;
        state.counters["meters_subscribed"] = MetersSubscribed(requestsSoFar()) ? 1 : 0;
        state.counters["running"] = app.Running() ? 1 : 0;
        fs::remove_all(dir);
    }
}

void BM_AppCpuConnectedMainScreenBaseline(benchmark::State& state) {
    AppCpu(state, "");
}
BENCHMARK(BM_AppCpuConnectedMainScreenBaseline)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
void BM_AppCpuMixerOpenMeters12InputsAt20Hz(benchmark::State& state) {
    AppCpu(state, "MixerButton");
}
BENCHMARK(BM_AppCpuMixerOpenMeters12InputsAt20Hz)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
void BM_AppCpuPreviewOpenTwoPerSecond(benchmark::State& state) {
    AppCpu(state, "PreviewButton");
}
BENCHMARK(BM_AppCpuPreviewOpenTwoPerSecond)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace tally

int main(int argc, char** argv) {
    return tally::test::RunOffscreenBenchmarks(argc, argv);
}
