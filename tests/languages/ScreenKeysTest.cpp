// Every translation key a shipped screen or template names is in the base locale, so no
// screen ever shows a raw key.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace tally {
namespace {

namespace fs = std::filesystem;

// Walks the whole tree depth first. An object adds its "key" when "type" matches letter for letter
// and "key" is a string, and its members are searched either way, so a text nested inside another
// text is found too. The set drops repeats within a file.
void CollectKeys(const boost::json::value& v, std::set<std::string>& keys) {
    if (const auto* o = v.if_object()) {
        const auto* type = o->if_contains("type");
        const auto* key = o->if_contains("key");
        if (type && type->is_string() && type->get_string() == "LocalazableUIText" && key &&
            key->is_string())
            keys.emplace(key->get_string());
        for (const auto& [k, child] : *o) CollectKeys(child, keys);
    } else if (const auto* a = v.if_array()) {
        for (const auto& child : *a) CollectKeys(child, keys);
    }
}

// A file that cannot be opened gives empty text, which the parser refuses with an exception, so an
// unreadable file fails the test instead of counting as one without keys.
boost::json::value ReadJson(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return boost::json::parse(text.str());
}

TEST(ScreenKeysTest, EveryKeyAScreenNamesIsInTheBaseLocale) {
    const fs::path assets = TALLY_ASSET_DIR;
    std::set<std::string> base;
    const boost::json::value baseLocale = ReadJson(assets / "locales/base.json");
    for (const auto& item : baseLocale.at("items").as_array()) base.emplace(item.as_string());
    int files = 0;
    for (const char* folder : {"screens", "templates"}) {
        for (const auto& entry : fs::recursive_directory_iterator(assets / folder)) {
            if (entry.path().extension() != ".json") continue;
            ++files;
            std::set<std::string> keys;
            CollectKeys(ReadJson(entry.path()), keys);
            for (const auto& key : keys) {
                // An empty key names no text, so there is nothing to look up in the base.
                if (key.empty()) continue;
                EXPECT_TRUE(base.count(key)) << entry.path() << " names '" << key << "'";
            }
        }
    }
    // Without this, folders holding no JSON would let the test pass with nothing checked.
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace tally
