// What the app costs while it waits, with the real main screen painting offscreen.
//   Frames: a frame of the main screen connected to obs-sim (streaming, polling every 0.3 s,
//     the 3 x 4 grid) at the display's pace: one frame each 1/60 s of real time, the clock the
//     real one, so the polls and their replies come as they would; against the same-run
//     baseline of one frame on the connect dialog with nothing connected.
//   Full repaint: the whole connected main screen painted again at pixel ratio 1 and 3, against
//     filling the same image with the background alone.
//   Start: the real `tally` binary under Xvfb, from its start to its window on the screen
//     (mapped, then its first picture as the X server's damage report shows it).
//   Memory: resident memory after start and after an hour of simulated polling (fake clock,
//     ten frames a simulated second, replies from obs-sim).
//   Whole app: CPU of the real `tally` binary over TALLY_COST_SECONDS (60 by default), read
//     from /proc/<pid>/stat once it has settled: idle on the connect dialog (offscreen), and
//     connected to obs-sim and polling after a tap on Connect (under Xvfb, the tap through
//     XTEST). Also its wake-ups: context switches of all its threads per second.
// Xvfb, python3-xlib (tests/bench/cost/x11probe.py) and the release build are assumed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <algorithm>
#include <boost/json.hpp>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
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
#include "support/OffscreenBenchmarkMain.h"
#include "support/RealAppProcess.h"
#include "ui/Text.h"

namespace tally {
namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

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

// Past the first runs (no popups over the grid) with the connect dialog filled in for
// `port` (0: as shipped).
void WriteSettledPreferences(IPreferences& prefs, unsigned short port) {
    SessionCounter::ResetClassState();
    prefs.SetInt(SessionCounter::prefsKey, 5);
    prefs.SetInt(MarketingPopupsController::kInfoShownKey, 1);
    prefs.SetInt(MarketingPopupsController::kRatedKey, 1);
    if (port != 0) {
        prefs.SetString("server.ip", "127.0.0.1");
        prefs.SetString("server.port", std::to_string(port));
    }
}

// The app on the main screen. With `realTime` its clock is the real one, else a fake one that
// moves only in Frame(). Connect() taps Connect on the dialog and waits until open.
struct Rig {
    explicit Rig(unsigned short port = 0, bool realTime = false, double scale = 1)
        : dir(FreshDir("rig")) {
        AppOptions options;
        options.prefsDir = dir;
        options.clock = realTime ? nullptr : &clock;
        options.logSink = &sink;
        options.scale = scale;
        app = std::make_unique<App>(options);
        WriteSettledPreferences(app->Preferences(), port);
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
    ServerCommunication& Session() {
        return *app->GetScreen()
                    .FindByPath("/Main/ServerCommunication")
                    ->GetComponent<ServerCommunication>();
    }
    bool Connect() {
        Element* button = app->GetScreen().FindByPath("/Connect/Dialog/ConnectButton");
        if (!button) return false;
        app->Ui().LayoutNow();
        Rect r = button->WorldRect();
        app->Ui().QueueTap({r.x + r.width / 2, app->Ui().ScreenSize().y - (r.y + r.height / 2)});
        ServerCommunication& session = Session();
        for (int i = 0; i < 2000 && !session.IsConnected(); ++i) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The first replies fill the grid and the status strip.
        for (int i = 0; i < 60; ++i) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return session.IsConnected();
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

// One frame each 1/60 s of real time on the real clock: polls, replies and paints come at
// their real rate (not a fake clock racing ahead of obs-sim). Only the frame is timed.
void BM_FrameMainConnectedPolling3x4(benchmark::State& state) {
    auto sim = StreamingSim();
    Rig rig(sim->Port(), true);
    if (!rig.Connect()) return state.SkipWithError("could not connect to obs-sim");
    const long paintsBefore = rig.app->Ui().PaintCount();
    auto next = Steady::now();
    for (auto _ : state) {
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
        auto start = Steady::now();
        rig.app->RunFrame();
        state.SetIterationTime(std::chrono::duration<double>(Steady::now() - start).count());
    }
    state.counters["paints/frame"] =
        static_cast<double>(rig.app->Ui().PaintCount() - paintsBefore) /
        static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameMainConnectedPolling3x4)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600);

// The frame of every poll tick: the status strip's stats line shows new figures (as OBS's CPU
// moves), repainted over its card, at pixel ratio 1 and 3 (a phone). Figures are new each
// frame, as a real CPU's are, so the line's picture is made afresh.
void BM_FrameMainConnectedStatsLineChanged(benchmark::State& state) {
    auto sim = StreamingSim();
    Rig rig(sim->Port(), false, static_cast<double>(state.range(0)));
    if (!rig.Connect()) return state.SkipWithError("could not connect to obs-sim");
    Element* line = rig.app->GetScreen().FindByPath("/Main/Safe/Status/Stats");
    Text* stats = line ? line->GetComponent<Text>() : nullptr;
    if (!stats) return state.SkipWithError("no stats line");
    const long areaBefore = rig.app->Ui().AreaPaintCount();
    int figure = 0;
    for (auto _ : state) {
        ++figure;
        std::string figures = "CPU: ";  // appended: GCC 12 warns falsely about a + chain
        figures.append(std::to_string(figure % 1000 / 10)).append(".");
        figures.append(std::to_string(figure % 10)).append("%, 30.00 fps");
        stats->SetText(std::move(figures));
        rig.Frame();
    }
    state.counters["area_paints"] =
        static_cast<double>(rig.app->Ui().AreaPaintCount() - areaBefore);
}
BENCHMARK(BM_FrameMainConnectedStatsLineChanged)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

// The floor of a full repaint: the image filled with the background, nothing drawn.
void BM_FullRepaintBackgroundOnly(benchmark::State& state) {
    AppOptions options;
    fs::path dir = FreshDir("floor");
    options.prefsDir = dir;
    MemoryLogSink sink{false};
    options.logSink = &sink;
    options.scale = static_cast<double>(state.range(0));
    App app(options);
    app.GetScreen().LoadJson(boost::json::parse(R"({"name": "Empty"})"), "empty.json");
    app.RunFrame();
    for (auto _ : state) {
        app.Ui().RequestPaint();
        app.RunFrame();
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_FullRepaintBackgroundOnly)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

// A frame that repaints the whole connected main screen (the 3 x 4 grid, the status strip):
// what a change of everything costs, at pixel ratio 1 and 3 (a phone).
void BM_FullRepaintMainConnected3x4(benchmark::State& state) {
    auto sim = StreamingSim();
    Rig rig(sim->Port(), false, static_cast<double>(state.range(0)));
    if (!rig.Connect()) return state.SkipWithError("could not connect to obs-sim");
    const long areaBefore = rig.app->Ui().AreaPaintCount();
    for (auto _ : state) {
        rig.app->Ui().RequestPaint();
        rig.Frame();
    }
    state.counters["partial_paints"] =
        static_cast<double>(rig.app->Ui().AreaPaintCount() - areaBefore);
    const QtPainter& painter = rig.app->PaintBackend();
    state.counters["picture_KiB"] = static_cast<double>(painter.Cache().Bytes()) / 1024;
    state.counters["glyphs_from_pictures"] =
        static_cast<double>(painter.GlyphRunsFromPictures()) /
        static_cast<double>(std::max(1L, painter.GlyphRunsDrawn()));
}
BENCHMARK(BM_FullRepaintMainConnected3x4)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_ResidentAfterAnHourOfPolling(benchmark::State& state) {
    auto sim = StreamingSim();
    for (auto _ : state) {
        Rig rig(sim->Port());
        state.counters["KiB_start"] = static_cast<double>(ResidentKiB());
        if (!rig.Connect()) return state.SkipWithError("could not connect to obs-sim");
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

// ---- the real binary ----

using test::AppProcess;
using test::XServer;

// Runs the X11 probe on `display`; returns what it printed.
std::string Probe(const std::string& display, const std::string& args) {
    return test::RunX11Probe(TALLY_X11_PROBE, display, args);
}

void Measure(benchmark::State& state, const AppProcess& app) {
    std::this_thread::sleep_for(std::chrono::seconds(2));  // settled: start-up is not counted
    const test::AppUsage usage = test::WatchUsage(app, test::CostSeconds());
    state.counters["core_share_%"] = usage.coreSharePercent;
    state.counters["wakeups/s"] = usage.wakeupsPerSecond;
}

void BM_AppCpuIdleOnConnectDialog(benchmark::State& state) {
    for (auto _ : state) {
        fs::path dir = FreshDir("idle");
        test::WriteSettledPreferencesFile(dir, 0);
        AppProcess app(TALLY_APP_BINARY, dir, "");
        Measure(state, app);
        fs::remove_all(dir);
    }
}
BENCHMARK(BM_AppCpuIdleOnConnectDialog)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Where the Connect button of the dialog is, in window coordinates (the window's size).
Vec2 ConnectButtonCentre() {
    Rig rig;
    Element* button = rig.app->GetScreen().FindByPath("/Connect/Dialog/ConnectButton");
    rig.app->Ui().LayoutNow();
    Rect r = button->WorldRect();
    return {r.x + r.width / 2, rig.app->Ui().ScreenSize().y - (r.y + r.height / 2)};
}

void BM_AppCpuConnectedPolling(benchmark::State& state) {
    XServer x;
    if (!x.Ok()) return state.SkipWithError("no Xvfb");
    obssim::SimOptions options;
    options.port = 0;
    obssim::ObsSimServer sim(options);
    sim.Start();
    Vec2 connect = ConnectButtonCentre();
    for (auto _ : state) {
        fs::path dir = FreshDir("polling");
        test::WriteSettledPreferencesFile(dir, sim.Port());
        AppProcess app(TALLY_APP_BINARY, dir, x.name);
        Probe(x.name, "click Tally " + std::to_string(static_cast<int>(connect.x)) + " " +
                          std::to_string(static_cast<int>(connect.y)));
        for (int i = 0; i < 500 && sim.ClientCount() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (sim.ClientCount() == 0) return state.SkipWithError("the tap did not connect");
        Measure(state, app);
        state.counters["connected"] = sim.ClientCount();
        // What the X server was told changed, over 3 s of polling: the window presents only
        // the areas a paint drew (a whole window is 390 x 844 = 329160 px).
        std::istringstream reports(Probe(x.name, "damage Tally 3"));
        std::string word;
        double reportsSeen = 0, pixels = 0, whole = 0;
        int x0, y0, w, h;
        while (reports >> word) {
            if (word == "ready") continue;
            x0 = std::stoi(word);
            if (!(reports >> y0 >> w >> h)) break;
            reportsSeen += 1;
            pixels += static_cast<double>(w) * h;
            if (x0 == 0 && y0 == 0 && w >= 390 && h >= 844) whole += 1;
        }
        state.counters["damage_reports"] = reportsSeen;
        state.counters["damaged_px/report"] = reportsSeen > 0 ? pixels / reportsSeen : 0;
        state.counters["whole_window_reports"] = whole;
        fs::remove_all(dir);
    }
}
BENCHMARK(BM_AppCpuConnectedPolling)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// From the start of the process to its window on the screen, as the X server sees it.
void BM_AppStartToWindowShown(benchmark::State& state) {
    XServer x;
    if (!x.Ok()) return state.SkipWithError("no Xvfb");
    double mappedTotal = 0, paintedTotal = 0;
    for (auto _ : state) {
        fs::path dir = FreshDir("start");
        test::WriteSettledPreferencesFile(dir, 0);
        std::string command =
            "DISPLAY=" + x.name + " /usr/bin/python3 " TALLY_X11_PROBE " first-frame Tally";
        FILE* probe = ::popen(command.c_str(), "r");
        char line[256];
        if (!probe || !std::fgets(line, sizeof line, probe))  // "ready"
            return state.SkipWithError("the X11 probe did not start");
        timespec ts{};
        ::clock_gettime(CLOCK_MONOTONIC, &ts);
        double start = static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
        AppProcess app(TALLY_APP_BINARY, dir, x.name);
        double mapped = 0, painted = 0;
        while (std::fgets(line, sizeof line, probe)) {
            std::string text(line);
            if (text.rfind("mapped ", 0) == 0) mapped = std::stod(text.substr(7)) - start;
            if (text.rfind("painted ", 0) == 0) painted = std::stod(text.substr(8)) - start;
        }
        ::pclose(probe);
        state.SetIterationTime(painted);
        mappedTotal += mapped;
        paintedTotal += painted;
        fs::remove_all(dir);
    }
    state.counters["mapped_ms"] = 1000 * mappedTotal / static_cast<double>(state.iterations());
    state.counters["painted_ms"] = 1000 * paintedTotal / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AppStartToWindowShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace tally

int main(int argc, char** argv) {
    return tally::test::RunOffscreenBenchmarks(argc, argv);
}
