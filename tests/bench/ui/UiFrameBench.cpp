// One frame of the real app (late updates, layout, offscreen paint into a QImage) for a
// screen of about 200 elements, against an empty screen's frame as the baseline: painted
// again in full, with one text changed (its area only), with two distant changes, and with
// nothing changed (no paint).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <boost/json.hpp>

#include "app/App.h"
#include "ui/Text.h"

namespace {

using namespace tally;

// A status card and a 5x8 grid of cells, each cell a card with an icon, a title and a
// button: 1 + 3 + 1 + 40 * 5 = 205 elements.
boost::json::value GridScreen() {
    namespace json = boost::json;
    json::array cells;
    for (int i = 0; i < 40; ++i) {
        cells.push_back(json::parse(R"({"name": "Cell", "components": [
            {"type": "Image", "color": "#20242c", "sprite": {"kind": "rounded", "radius": 16}}, {"type": "Button"}],
          "children": [
            {"name": "Icon", "rect": {"anchors": [0, 0.4, 1, 1]}, "components": [{"type": "Image", "color": "#3d7eff",
              "sprite": {"kind": "icon", "glyph": "F36C", "size": 28}}]},
            {"name": "Title", "rect": {"anchors": [0, 0, 1, 0.4], "insets": [6, 6, 6, 0]},
             "components": [{"type": "Text", "text": "Scene with a long name", "fontSize": 13, "bold": true,
                             "alignment": "MiddleCenter", "color": "#9aa3b5"}]},
            {"name": "Badge", "rect": {"anchors": [1, 1, 1, 1], "size": [12, 12], "pos": [-10, -10]},
             "components": [{"type": "Image", "color": "#ff4d4d", "sprite": {"kind": "rounded", "radius": 6}}]},
            {"name": "Hint", "active": false}
          ]})"));
    }
    json::object root =
        json::parse(R"({"name": "Main", "components": [{"type": "Image", "color": "#121419"}],
      "children": [
        {"name": "Status", "rect": {"anchors": [0, 1, 1, 1], "insets": [16, -136, 16, 16]},
         "components": [{"type": "Image", "color": "#20242c", "sprite": {"kind": "rounded", "radius": 20}}],
         "children": [{"name": "Line1", "rect": {"anchors": [0, 0.6, 1, 1], "insets": [20, 0, 20, 0]},
                       "components": [{"type": "Text", "text": "Connected to 192.168.1.20", "fontSize": 16, "bold": true}]},
                      {"name": "Line2", "rect": {"anchors": [0, 0.3, 1, 0.6], "insets": [20, 0, 20, 0]},
                       "components": [{"type": "Text", "text": "LIVE: 00:12:31", "fontSize": 16, "color": "#ff4d4d"}]},
                      {"name": "Line3", "rect": {"anchors": [0, 0, 1, 0.3], "insets": [20, 0, 20, 0]},
                       "components": [{"type": "Text", "text": "CPU: 3.8%, 30.00 fps", "fontSize": 14}]}]},
        {"name": "Grid", "rect": {"anchors": [0, 0, 1, 1], "insets": [16, 16, 16, 152]},
         "components": [{"type": "GridLayout", "cellSize": [64, 64], "spacing": [9, 9], "childAlignment": "UpperCenter"}]}
      ]})")
            .as_object();
    root["children"].as_array()[1].as_object()["children"] = cells;
    return root;
}

struct Rig {
    explicit Rig(bool withGrid) {
        AppOptions options;
        options.prefsDir = prefs.path().toStdString();
        options.scale = 2;
        options.clock = &clock;
        options.logSink = &sink;
        app = std::make_unique<App>(options);
        boost::json::value screen =
            withGrid ? GridScreen() : boost::json::parse(R"({"name": "Empty"})");
        app->GetScreen().LoadJson(screen, "bench.json");
        Frame();
    }
    void Frame() {
        clock.Advance(1.0 / 60);
        app->RunFrame();
    }
    QTemporaryDir prefs;
    MemoryLogSink sink;
    FakeClock clock;
    std::unique_ptr<App> app;
};

// The baseline: a frame of an empty screen that is painted every frame.
void BM_FrameEmptyScreen(benchmark::State& state) {
    Rig rig(false);
    for (auto _ : state) {
        rig.app->GetScreen().Invalidate();
        rig.Frame();
    }
}
BENCHMARK(BM_FrameEmptyScreen)->Unit(benchmark::kMicrosecond);

// 205 elements painted again in full each frame: late updates, layout and a whole paint.
void BM_Frame200ElementsFullRepaint(benchmark::State& state) {
    Rig rig(true);
    for (auto _ : state) {
        rig.app->Ui().RequestPaint();
        rig.Frame();
    }
    state.counters["area_paints"] = static_cast<double>(rig.app->Ui().AreaPaintCount());
}
BENCHMARK(BM_Frame200ElementsFullRepaint)->Unit(benchmark::kMicrosecond);

// 205 elements, one text changing each frame: only that text's area is painted again
// (compare with the full repaint above).
void BM_Frame200ElementsOneTextChanged(benchmark::State& state) {
    Rig rig(true);
    Text* title = rig.app->GetScreen().FindByPath("/Main/Status/Line2")->GetComponent<Text>();
    int n = 0;
    for (auto _ : state) {
        title->SetText("LIVE: 00:12:" + std::to_string(n++ % 60));
        rig.Frame();
    }
    state.counters["area_paints"] = static_cast<double>(rig.app->Ui().AreaPaintCount());
}
BENCHMARK(BM_Frame200ElementsOneTextChanged)->Unit(benchmark::kMicrosecond);

// 205 elements, two texts far apart changing each frame: two small areas, not the band
// between them.
void BM_Frame200ElementsTwoDistantChanges(benchmark::State& state) {
    Rig rig(true);
    Text* status = rig.app->GetScreen().FindByPath("/Main/Status/Line2")->GetComponent<Text>();
    Element* grid = rig.app->GetScreen().FindByPath("/Main/Grid");
    Text* last = grid->Children().back()->GetComponent<Text>();
    for (const auto& child : grid->Children().back()->Children())
        if (auto* t = child->GetComponent<Text>()) last = t;
    int n = 0;
    for (auto _ : state) {
        status->SetText("LIVE: 00:12:" + std::to_string(n % 60));
        if (last) last->SetText("Scene " + std::to_string(n % 60));
        ++n;
        rig.Frame();
    }
}
BENCHMARK(BM_Frame200ElementsTwoDistantChanges)->Unit(benchmark::kMicrosecond);

// 205 elements, nothing changed: late updates only, no layout, no paint.
void BM_Frame200ElementsUnchanged(benchmark::State& state) {
    Rig rig(true);
    for (auto _ : state) rig.Frame();
}
BENCHMARK(BM_Frame200ElementsUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // fonts and painting need it; deleted before exit
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
