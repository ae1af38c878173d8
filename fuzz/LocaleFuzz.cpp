// A locale: read against the shipped base locale and as a base of its own; each of its texts
// used as a composite format; then loaded by the localization controller as the first locale
// and shown by localized texts, plain, formatted and upper-cased.
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "FuzzSupport.h"
#include "languages/CompositeFormat.h"
#include "languages/Localization.h"

using namespace tally;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    boost::json::error_code ec;
    boost::json::value json = boost::json::parse(fuzz::AsText(data, size), ec);
    if (ec) return 0;

    test::TestPlatform tp;
    static const boost::json::value* baseJson = tp.assets.Json("locales/base.json");
    if (!baseJson) fuzz::Fail("the base locale is missing");
    static const auto base =
        Localization::FromJson(*baseJson, "locales/base.json", nullptr, tp.log);
    if (!base) fuzz::Fail("the base locale does not read");
    for (const Localization* against : {base.get(), static_cast<const Localization*>(nullptr)}) {
        auto locale = Localization::FromJson(json, "fuzz.json", against, tp.log);
        if (!locale) continue;
        for (const auto& item : locale->items) (void)CompositeFormat::Format(item, "Mic-1");
    }

    fuzz::ScreenRig rig;
    std::string host = R"({"name": "Main", "children": [
        {"name": "Controllers", "components": [
            {"type": "LocalizationController", "baseLocale": "locales/base.json",
             "locales": [)" +
                       boost::json::serialize(json) + R"(, "locales/en.json"]}]},
        {"name": "A", "components": [{"type": "Text"}, {"type": "LocalazableUIText", "key": "lang.name"}]},
        {"name": "B", "components": [{"type": "Text"},
            {"type": "LocalazableUIText", "key": "button.start.streaming", "format": "{0}:", "allCapital": true}]},
        {"name": "C", "components": [{"type": "Text"}, {"type": "LocalazableUIText", "key": "no.such.key", "bBold": true}]},
        {"template": "templates/prompts/popups.json"}]})";
    // A number too big for a double is written back as text that is not JSON (see ThemeFuzz).
    boost::json::value hostJson = boost::json::parse(host, ec);
    if (ec) return 0;
    rig.Load(hostJson, "fuzz-host.json");
    rig.loop->RunFrame();
    // Z held while L is released steps to the next locale, through the fuzzed one and back.
    for (int i = 0; i < 2; ++i) rig.Combination(Key::Z, Key::L);
    return 0;
}
