// What a long name from OBS costs the real app: one frame (late updates, layout, offscreen
// paint into a QImage) of the button grid when a microphone and a scene get new names of a
// given length, the 16-character names being the baseline of the same run. "resident_MB" is
// the process's resident size after the run, once the names are short again.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <boost/json.hpp>
#include <fstream>

#include "app/App.h"
#include "link/DummyServerCommunication.h"
#include "support/OffscreenBenchmarkMain.h"

namespace {

using namespace tally;

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * 4096 / (1024 * 1024);
}

void BM_GridFrameWithNewNames(benchmark::State& state) {
    QTemporaryDir prefs;
    MemoryLogSink sink;
    FakeClock clock;
    AppOptions options;
    options.prefsDir = prefs.path().toStdString();
    options.clock = &clock;
    options.logSink = &sink;
    auto app = std::make_unique<App>(options);
    app->GetScreen().LoadJson(boost::json::parse(R"({"name": "Main", "children": [
        {"name": "ServerCommunication", "components": [{"type": "DummyServerCommunication"}]},
        {"template": "templates/panel/grid.json"}]})"),
                              "bench.json");
    auto* server = app->GetScreen()
                       .FindByPath("/Main/ServerCommunication")
                       ->GetComponent<DummyServerCommunication>();
    auto frame = [&] {
        clock.Advance(1.0 / 60);
        app->RunFrame();
    };
    auto setNames = [&](std::size_t length, char letter) {
        OBSStats stats;
        stats.mic1 = std::string(length, letter);
        stats.scenes =
            std::make_shared<SceneList>(SceneList{"Scene 1", std::string(length, letter)});
        stats.currentScene = "Scene 1";
        server->stats = std::move(stats);
    };
    const auto length = static_cast<std::size_t>(state.range(0));
    setNames(16, 's');
    frame();
    char letter = 'a';
    for (auto _ : state) {
        setNames(length, letter);
        letter = letter == 'a' ? 'b' : 'a';
        frame();
    }
    setNames(16, 's');
    for (int i = 0; i < 3; ++i) frame();
    state.counters["resident_MB"] = ResidentMegabytes();
}
BENCHMARK(BM_GridFrameWithNewNames)->Arg(16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return tally::test::RunOffscreenBenchmarks(argc, argv);
}
