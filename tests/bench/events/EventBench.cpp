// OBS event on the socket -> its pixels presented, with the real main screen of the app painting
// offscreen and obs-sim on loopback. Each iteration, someone at the OBS computer mutes or unmutes
// the first microphone; obs-sim writes SourceMuteStateChanged to the app's socket at once (the
// clock starts just before), and the clock stops when the frame that paints the microphone
// button in its new color returns (the window presents that image from the paint's callback).
//   BareSocketBaseline: the same event until a plain client of the same server has read it.
//   At60HzTick: frames as the app runs them today, on a 60 Hz timer (main.cpp's QTimer).
//   FrameOnArrival: a frame as soon as the message can be taken (what a loop that wakes on a
//     message reaches; here frames simply run back to back).
//   OnDemandLoop (where the app has its FrameDriver): the app's own frames on demand inside
//     Qt's event loop, on the real clock; the clock stops in the paint's callback.
// Counters: median and 90th percentile in ms, paints per event (the target: one).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "ObsSimServer.h"
#include "app/App.h"
#include "link/ServerCommunication.h"
#include "link/WsClient.h"
#include "platform/Clock.h"
#include "ui/Text.h"

namespace tally {
namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

constexpr auto kTick = std::chrono::microseconds(16667);
constexpr const char* kMic = "Mic/Aux";

std::string MuteRequest(bool mute) {
    return std::string(R"({"source":")") + kMic + R"(","mute":)" + (mute ? "true" : "false") +
           R"(,"request-type":"SetMute","message-id":"bench"})";
}

void Report(benchmark::State& state, std::vector<double> ms, long paints) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
    state.counters["paints/event"] = static_cast<double>(paints) / static_cast<double>(ms.size());
}

// The app on its main screen, connected to obs-sim, the clock following real time.
struct Rig {
    Rig() : dir(fs::temp_directory_path() / ("tally-event-bench-" + std::to_string(::getpid()))) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        obssim::SimOptions options;
        options.port = 0;
        sim = std::make_unique<obssim::ObsSimServer>(options);
        sim->Start();
        AppOptions appOptions;
        appOptions.prefsDir = dir;
        appOptions.clock = &clock;
        appOptions.logSink = &sink;
        app = std::make_unique<App>(appOptions);
        // No start-up popup over the grid.
        app->Preferences().SetInt("info_shown", 1);
        app->Preferences().SetInt("SessionsCount", 1);
        app->LoadScreen();
        session = app->GetScreen()
                      .FindByPath("/Main/ServerCommunication")
                      ->GetComponent<ServerCommunication>();
        session->useLocalhost = false;
        session->hostIP = "127.0.0.1";
        session->port = sim->Port();
        session->ConnectToServer();
        for (int i = 0; i < 2000 && !(session->IsConnected() && session->Stats().mic1); ++i) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Element* grid = app->GetScreen().FindByPath("/Main/Safe/Grid/ButtonsPanel");
        if (grid && grid->ChildCount() > 2)
            micTitle = grid->Child(2)->Find("Title")->GetComponent<Text>();
        for (int i = 0; i < 30; ++i) Frame();
    }
    ~Rig() {
        app.reset();
        sim.reset();
        fs::remove_all(dir);
    }
    bool Ready() const { return session->IsConnected() && session->Stats().mic1 && micTitle; }
    void Frame() {
        const double now = std::chrono::duration<double>(Steady::now() - started).count();
        if (now > clock.RealtimeSinceStartup()) clock.Advance(now - clock.RealtimeSinceStartup());
        app->RunFrame();
    }
    bool Muted() const { return session->Stats().mic1Mute; }

    // One event: flips the mute at OBS, runs frames with `wait` between them until a frame
    // paints the button in its new color. Returns the latency in ms and counts the paints.
    template <typename Wait>
    double OneEvent(bool mute, Wait wait, long& paints) {
        const Color before = micTitle->GetColor();
        const long paintsBefore = app->Ui().PaintCount();
        const auto t0 = Steady::now();
        sim->Act(MuteRequest(mute));
        for (int guard = 0; guard < 100000; ++guard) {
            wait();
            Frame();
            if (Muted() == mute && micTitle->GetColor() != before &&
                app->Ui().PaintCount() > paintsBefore)
                break;
        }
        const auto t1 = Steady::now();
        paints += app->Ui().PaintCount() - paintsBefore;
        return std::chrono::duration<double, std::milli>(t1 - t0).count();
    }

    fs::path dir;
    Steady::time_point started = Steady::now();
    FakeClock clock;
    MemoryLogSink sink{false};
    std::unique_ptr<obssim::ObsSimServer> sim;
    std::unique_ptr<App> app;
    ServerCommunication* session = nullptr;
    Text* micTitle = nullptr;
};

void BM_EventBareSocketBaseline(benchmark::State& state) {
    obssim::SimOptions options;
    options.port = 0;
    obssim::ObsSimServer sim(options);
    sim.Start();
    MemoryLogSink sink{false};
    Log log{sink};
    Dispatcher dispatcher;
    WsClient client(sim.Url(), log, dispatcher);
    client.Connect();
    for (int i = 0; i < 2000 && !client.IsConnectionOpen(); ++i) {
        dispatcher.Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!client.IsConnectionOpen()) return state.SkipWithError("could not connect to obs-sim");
    std::vector<double> ms;
    bool mute = false;
    std::string text;
    for (auto _ : state) {
        mute = !mute;
        const auto t0 = Steady::now();
        sim.Act(MuteRequest(mute));
        while (!client.receiveQueue().try_dequeue(text)) {
        }
        const double elapsed =
            std::chrono::duration<double, std::milli>(Steady::now() - t0).count();
        ms.push_back(elapsed);
        state.SetIterationTime(elapsed / 1000);
    }
    Report(state, ms, 0);
}
BENCHMARK(BM_EventBareSocketBaseline)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);

void BM_EventToPixelsAt60HzTick(benchmark::State& state) {
    Rig rig;
    if (!rig.Ready()) return state.SkipWithError("could not connect to obs-sim");
    std::vector<double> ms;
    long paints = 0;
    bool mute = rig.Muted();
    auto nextTick = Steady::now();
    auto tick = [&] {
        nextTick += kTick;
        if (nextTick < Steady::now()) nextTick = Steady::now();
        std::this_thread::sleep_until(nextTick);
    };
    for (auto _ : state) {
        mute = !mute;
        // The event comes at any moment between two ticks.
        std::this_thread::sleep_for(std::chrono::microseconds(std::rand() % 16667));
        const double elapsed = rig.OneEvent(mute, tick, paints);
        ms.push_back(elapsed);
        state.SetIterationTime(elapsed / 1000);
    }
    Report(state, ms, paints);
}
BENCHMARK(BM_EventToPixelsAt60HzTick)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);

void BM_EventToPixelsFrameOnArrival(benchmark::State& state) {
    Rig rig;
    if (!rig.Ready()) return state.SkipWithError("could not connect to obs-sim");
    std::vector<double> ms;
    long paints = 0;
    bool mute = rig.Muted();
    for (auto _ : state) {
        mute = !mute;
        const double elapsed = rig.OneEvent(
            mute, [] {}, paints);
        ms.push_back(elapsed);
        state.SetIterationTime(elapsed / 1000);
        // Let the reply that follows the event land before the next one.
        for (int i = 0; i < 5; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            rig.Frame();
        }
    }
    Report(state, ms, paints);
}
BENCHMARK(BM_EventToPixelsFrameOnArrival)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);

#if __has_include("app/FrameDriver.h")
}  // namespace
}  // namespace tally
#include "app/FrameDriver.h"
#include "support/OffscreenBenchmarkMain.h"
namespace tally {
namespace {

void BM_EventToPixelsOnDemandLoop(benchmark::State& state) {
    const fs::path dir =
        fs::temp_directory_path() / ("tally-event-bench-loop-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    obssim::SimOptions simOptions;
    simOptions.port = 0;
    obssim::ObsSimServer sim(simOptions);
    sim.Start();
    MemoryLogSink sink{false};
    AppOptions options;
    options.prefsDir = dir;
    options.logSink = &sink;
    auto app = std::make_unique<App>(options);
    app->Preferences().SetInt("info_shown", 1);
    app->Preferences().SetInt("SessionsCount", 1);
    app->LoadScreen();
    auto driver = std::make_unique<FrameDriver>(*app);
    driver->Start();
    auto runFor = [](double seconds, const std::function<bool()>& done) {
        const auto end = Steady::now() + std::chrono::duration_cast<Steady::duration>(
                                             std::chrono::duration<double>(seconds));
        while (Steady::now() < end) {
            if (done && done()) return true;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
        }
        return done && done();
    };
    auto* session = app->GetScreen()
                        .FindByPath("/Main/ServerCommunication")
                        ->GetComponent<ServerCommunication>();
    session->useLocalhost = false;
    session->hostIP = "127.0.0.1";
    session->port = sim.Port();
    session->ConnectToServer();
    runFor(5, [&] { return session->IsConnected() && session->Stats().mic1.has_value(); });
    runFor(0.5, {});
    Element* grid = app->GetScreen().FindByPath("/Main/Safe/Grid/ButtonsPanel");
    Text* title = grid && grid->ChildCount() > 2
                      ? grid->Child(2)->Find("Title")->GetComponent<Text>()
                      : nullptr;
    if (!session->IsConnected() || !title) {
        state.SkipWithError("could not connect to obs-sim");
    } else {
        std::vector<double> ms;
        long paints = 0;
        bool mute = session->Stats().mic1Mute;
        Color before{};
        long paintsBefore = 0;
        std::optional<Steady::time_point> shown;
        app->Ui().onPainted = [&] {
            if (!shown && session->Stats().mic1Mute == mute && title->GetColor() != before) {
                shown = Steady::now();
                paints += app->Ui().PaintCount() - paintsBefore;
            }
        };
        for (auto _ : state) {
            runFor(0.03, {});  // idle: the loop sleeps between events
            mute = !mute;
            before = title->GetColor();
            paintsBefore = app->Ui().PaintCount();
            shown.reset();
            const auto t0 = Steady::now();
            sim.Act(MuteRequest(mute));
            if (!runFor(1.0, [&] { return shown.has_value(); })) {
                state.SkipWithError("the event never showed");
                break;
            }
            const double elapsed = std::chrono::duration<double, std::milli>(*shown - t0).count();
            ms.push_back(elapsed);
            state.SetIterationTime(elapsed / 1000);
        }
        app->Ui().onPainted = nullptr;
        Report(state, ms, paints);
    }
    driver.reset();
    app.reset();
    fs::remove_all(dir);
}
BENCHMARK(BM_EventToPixelsOnDemandLoop)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);
#endif

}  // namespace
}  // namespace tally

int main(int argc, char** argv) {
    return tally::test::RunOffscreenBenchmarks(argc, argv);
}
