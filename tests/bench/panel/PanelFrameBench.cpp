// What a grid of command buttons costs per frame. Every button copies the stats each frame;
// the scene list inside is shared, so a copy is a pointer, not every scene name. The deep
// copy of the same record is the baseline measured in the same run.
#include <benchmark/benchmark.h>

#include <boost/json.hpp>

#include "appearance/AppearanceComponents.h"
#include "engine/FrameLoop.h"
#include "languages/LanguagesComponents.h"
#include "link/DummyServerCommunication.h"
#include "link/LinkComponents.h"
#include "panel/PanelComponents.h"
#include "support/TestPlatform.h"
#include "ui/UiSystem.h"

namespace tally {
namespace {

OBSStats StatsWithScenes(int count) {
    OBSStats s;
    s.streaming = true;
    s.stream_timecode = "00:12:31";
    s.mic1 = "Mic/Aux";
    s.desktopAudio1 = "Desktop Audio";
    auto scenes = std::make_shared<SceneList>();
    for (int i = 0; i < count; ++i)
        scenes->push_back("A scene with a longer name " + std::to_string(i));
    s.scenes = std::move(scenes);
    s.currentScene = "A scene with a longer name 0";
    return s;
}

// The record as it would be with the list held by value.
struct DeepStats {
    OBSStats stats;
    SceneList scenes;
};

void BM_CopyStatsDeepBaseline(benchmark::State& state) {
    DeepStats source{StatsWithScenes(0), *StatsWithScenes(static_cast<int>(state.range(0))).scenes};
    for (auto _ : state) {
        DeepStats copy = source;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopyStatsDeepBaseline)->Arg(8)->Arg(64);

void BM_CopyStatsShared(benchmark::State& state) {
    OBSStats source = StatsWithScenes(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        OBSStats copy = source;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopyStatsShared)->Arg(8)->Arg(64);

// One frame of the main grid (12 buttons, no painter) with OBS reporting `range` scenes.
void BM_MainGridFrame(benchmark::State& state) {
    test::TestPlatform tp;
    RegisterUiComponents(tp.registry);
    RegisterAppearanceComponents(tp.registry);
    RegisterLanguagesComponents(tp.registry);
    RegisterLinkComponents(tp.registry);
    RegisterPanelComponents(tp.registry);
    auto screen = tp.MakeScreen();
    screen->LoadJson(boost::json::parse(R"({"name": "Main", "children": [
        {"name": "ServerCommunication", "components": [{"type": "DummyServerCommunication"}]},
        {"template": "templates/panel/grid.json"}]})"),
                     "bench");
    screen->FindByPath("/Main/ServerCommunication")
        ->GetComponent<DummyServerCommunication>()
        ->stats = StatsWithScenes(static_cast<int>(state.range(0)));
    UiSystem ui(*screen, tp.keyboard);
    FrameLoop loop(*screen, tp.dispatcher, tp.preferences);
    loop.AddStage(ui);
    for (int i = 0; i < 3; ++i) loop.RunFrame();
    for (auto _ : state) loop.RunFrame();
}
BENCHMARK(BM_MainGridFrame)->Arg(8)->Arg(64);

}  // namespace
}  // namespace tally

BENCHMARK_MAIN();
