// A theme record: read alone (a theme is used whole or not at all), then as an inline theme of
// the controller, switched to and painted with by themed elements.
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "FuzzSupport.h"
#include "appearance/ColorTheme.h"

using namespace tally;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    boost::json::error_code ec;
    boost::json::value json = boost::json::parse(fuzz::AsText(data, size), ec);
    if (ec) return 0;

    test::TestPlatform tp;
    auto theme = ColorTheme::FromJson(json, "fuzz.json", tp.log);
    if (theme)
        for (int id = -2; id < 14; ++id) (void)theme->GetColorById(static_cast<ColorId>(id));

    fuzz::ScreenRig rig;
    rig.tp.preferences.SetString("theme", theme ? theme->recordName : std::string("fuzz"));
    std::string host = R"({"name": "Main", "children": [
        {"name": "Controllers", "components": [
            {"type": "ColorThemeController", "themes": [)" +
                       boost::json::serialize(json) + R"(, "themes/dark.json"]}]},
        {"template": "templates/buttons/stream.json"},
        {"template": "templates/buttons/scene.json"}]})";
    // A number too big for a double is read as infinity, which Boost.JSON writes back as text
    // that is not JSON: such a theme cannot be embedded, and the test of it above is enough.
    boost::json::value hostJson = boost::json::parse(host, ec);
    if (ec) return 0;
    rig.Load(hostJson, "fuzz-host.json");
    rig.loop->RunFrame();
    // Alt+T steps to the next theme, twice: through the fuzzed one and back.
    for (int i = 0; i < 2; ++i) rig.Combination(Key::LeftAlt, Key::T);
    return 0;
}
