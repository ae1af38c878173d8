// What the health card beside the grid costs a frame: the real main screen of a tablet on its
// side (1180 x 820), connected to obs-sim that streams, one frame each 1/60 s of real time on
// the real clock (polls and replies at their real rate), only the frame timed. The same screen
// with the card put away by the strip's control is the baseline, run in the same process.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "ObsSimServer.h"
#include "app/App.h"
#include "events/SessionCounter.h"
#include "link/ServerCommunication.h"
#include "platform/Log.h"
#include "prompts/MarketingPopupsController.h"
#include "screens/HealthDock.h"
#include "support/OffscreenBenchmarkMain.h"

namespace tally {
namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

void FramesOnATabletStreaming(benchmark::State& state, bool docked) {
    obssim::SimOptions simOptions;
    simOptions.port = 0;
    obssim::ObsSimServer sim(simOptions);
    sim.Start();
    sim.WithState([](obssim::ObsState& s) {
        s.streaming = true;
        s.streamStart = obssim::Clock::now();
    });

    const fs::path dir =
        fs::temp_directory_path() / ("tally-health-bench-" + std::to_string(docked));
    fs::remove_all(dir);
    fs::create_directories(dir);
    MemoryLogSink sink{false};
    AppOptions options;
    options.prefsDir = dir;
    options.logSink = &sink;
    options.width = 1180;
    options.height = 820;
    {
        App app(options);
        SessionCounter::ResetClassState();
        IPreferences& prefs = app.Preferences();
        prefs.SetInt(SessionCounter::prefsKey, 5);
        prefs.SetInt(MarketingPopupsController::kInfoShownKey, 1);
        prefs.SetInt(MarketingPopupsController::kRatedKey, 1);
        prefs.SetString("server.ip", "127.0.0.1");
        prefs.SetString("server.port", std::to_string(sim.Port()));
        prefs.SetInt(HealthDock::kShownKey, docked ? 1 : 0);
        app.LoadScreen();
        for (int i = 0; i < 3; ++i) app.RunFrame();

        Element* button = app.GetScreen().FindByPath("/Connect/Dialog/ConnectButton");
        auto& session = *app.GetScreen()
                             .FindByPath("/Main/ServerCommunication")
                             ->GetComponent<ServerCommunication>();
        app.Ui().LayoutNow();
        const Rect r = button->WorldRect();
        app.Ui().QueueTap({r.x + r.width / 2, app.Ui().ScreenSize().y - (r.y + r.height / 2)});
        for (int i = 0; i < 2000 && !session.IsConnected(); ++i) {
            app.RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A second of replies: the strip, the grid and the card's figures are filled in.
        for (int i = 0; i < 60; ++i) {
            app.RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        Element* card = app.GetScreen().FindByPath("/Main/Safe/DockedHealth");
        if (!session.IsConnected() || !card || card->ActiveInHierarchy() != docked) {
            state.SkipWithError("not connected, or the card not as asked");
        } else {
            const long paintsBefore = app.Ui().PaintCount();
            auto next = Steady::now();
            for (auto _ : state) {
                next += std::chrono::microseconds(16667);
                std::this_thread::sleep_until(next);
                const auto start = Steady::now();
                app.RunFrame();
                state.SetIterationTime(
                    std::chrono::duration<double>(Steady::now() - start).count());
            }
            state.counters["paints/frame"] =
                static_cast<double>(app.Ui().PaintCount() - paintsBefore) /
                static_cast<double>(state.iterations());
        }
    }
    fs::remove_all(dir);
}

void BM_FrameTabletStreamingCardPutAwayBaseline(benchmark::State& state) {
    FramesOnATabletStreaming(state, false);
}
BENCHMARK(BM_FrameTabletStreamingCardPutAwayBaseline)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600);

void BM_FrameTabletStreamingCardDocked(benchmark::State& state) {
    FramesOnATabletStreaming(state, true);
}
BENCHMARK(BM_FrameTabletStreamingCardDocked)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600);

}  // namespace
}  // namespace tally

int main(int argc, char** argv) {
    return tally::test::RunOffscreenBenchmarks(argc, argv);
}
