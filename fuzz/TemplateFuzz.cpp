// A template asset, instantiated twice under an active parent of a running screen (with a
// theme and a locale loaded, as the app has them), then one instance destroyed mid-run.
#include <boost/json/parse.hpp>

#include "FuzzSupport.h"
#include "engine/AssetLibrary.h"

using namespace tally;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    boost::json::error_code ec;
    boost::json::value json = boost::json::parse(fuzz::AsText(data, size), ec);
    if (ec) return 0;

    fuzz::ScreenRig rig;
    Screen& screen = *rig.screen;
    screen.LoadJson(boost::json::parse(R"({"name": "Main", "children": [
        {"name": "Controllers", "components": [
            {"type": "ColorThemeController", "themes": ["themes/light.json", "themes/dark.json"]},
            {"type": "LocalizationController", "baseLocale": "locales/base.json", "locales": ["locales/en.json"]},
            {"type": "DummyServerCommunication"}]},
        {"name": "Parent"}]})"),
                    "fuzz-host.json");
    Element* parent = screen.FindByPath("/Main/Parent");
    if (!parent) fuzz::Fail("the host screen did not load");
    Template templ{"fuzz.json", json};
    Element* first = screen.Instantiate(templ, *parent);
    screen.Instantiate(templ, *parent);
    fuzz::NeverDial(screen, rig.tp.dispatcher);
    rig.loop->RunFrame();
    rig.ui->QueueTap({195.f, 422.f});
    rig.loop->RunFrame();
    if (first) screen.Destroy(*first);
    rig.loop->RunFrame();
    return 0;
}
