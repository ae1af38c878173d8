// The stored layout ("layout.custom"): read on its own (what can be read writes back to a text
// that reads as the same layout), then as the stored layout the button grid and the layout
// editor build from, with OBS reporting a few scenes.
#include <boost/json/parse.hpp>

#include "FuzzSupport.h"
#include "link/DummyServerCommunication.h"
#include "panel/ButtonsLayout.h"

using namespace tally;

namespace {

OBSStats SomeStats() {
    OBSStats s;
    s.mic1 = "Mic/Aux";
    s.desktopAudio1 = "Desktop Audio";
    auto scenes = std::make_shared<SceneList>();
    for (int i = 0; i < 3; ++i) scenes->push_back("Scene " + std::to_string(i));
    s.scenes = std::move(scenes);
    s.currentScene = "Scene 1";
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(fuzz::AsText(data, size));
    auto read = ButtonsLayout::FromJson(text);
    if (read.layout) {
        auto again = ButtonsLayout::FromJson(read.layout->ToJson());
        if (!again.layout || !(*again.layout == *read.layout))
            fuzz::Fail("a layout does not read back as itself");
    }

    fuzz::ResetClassState();
    test::TestPlatform tp;
    RecordingAnalyticsService analytics;
    fuzz::RegisterEverything(tp.registry, &analytics);
    tp.preferences.SetString(ButtonsLayout::prefsKey, text);
    auto screen = tp.MakeScreen();
    screen->LoadJson(boost::json::parse(R"({"name": "Main", "children": [
        {"name": "ServerCommunication", "components": [{"type": "DummyServerCommunication"}]},
        {"template": "templates/panel/grid.json"},
        {"template": "templates/panel/customize.json"}]})"),
                     "fuzz");
    if (auto* server = screen->FindByPath("/Main/ServerCommunication"))
        if (auto* dummy = server->GetComponent<DummyServerCommunication>())
            dummy->stats = SomeStats();
    UiSystem ui(*screen, tp.keyboard);
    FrameLoop loop(*screen, tp.dispatcher, tp.preferences);
    loop.AddStage(ui);
    ui.SetScreenSize({390, 844});
    for (int i = 0; i < 3; ++i) loop.RunFrame();
    // The editor builds its own grid from the same stored layout; a few taps edit cells.
    if (auto* editor = screen->FindByPath("/Main/Customize")) editor->SetActive(true);
    loop.RunFrame();
    for (float y : {200.f, 420.f, 640.f}) {
        ui.QueueTap({100.f, y});
        loop.RunFrame();
        ui.QueueTap({290.f, 844.f - y});
        loop.RunFrame();
    }
    screen.reset();
    return 0;
}
