// Checks the locales shipped under assets/locales: the base lists the keys, and every shipped
// locale reads without a warning and translates every key, names itself in its own language
// and keeps the line breaks of the English text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>

#include "LanguagesTestSupport.h"
#include "engine/AssetLibrary.h"
#include "languages/LC.h"

namespace tally::test {
namespace {

// The order screens list them in: the first is the fallback of the first-run detection.
const std::vector<std::string> kShippedLocales = {"locales/en.json",    "locales/de.json",
                                                  "locales/es.json",    "locales/fr.json",
                                                  "locales/pt-BR.json", "locales/ru.json"};

// Reads the base first and then the shipped locales against it, all through one log, so a test can
// look in the sink for what was reported on the way. Reading happens in the constructor, where a
// failure shows up as a null pointer that the tests check for.
class ShippedLocalesTest : public ::testing::Test {
protected:
    ShippedLocalesTest() {
        // The base is read with no base of its own, hence the nullptr.
        if (const auto* json = assets.Json("locales/base.json"))
            base = Localization::FromJson(*json, "locales/base.json", nullptr, log);
        for (const auto& file : kShippedLocales) {
            const auto* json = assets.Json(file);
            // A locale that cannot be read still takes its slot as null. That keeps locales[i] in
            // step with kShippedLocales[i], which the failure messages rely on to name the file.
            locales.push_back(json && base ? Localization::FromJson(*json, file, base.get(), log)
                                           : nullptr);
        }
    }
    // Counts by searching again one character after the last hit: "a<br>b<br>" gives 2.
    // Overlapping hits would count too, but "<br>" cannot overlap itself.
    static int Count(const std::string& s, const std::string& part) {
        int n = 0;
        for (auto at = s.find(part); at != std::string::npos; at = s.find(part, at + 1)) ++n;
        return n;
    }
    // The order of these members matters: log is built from sink and assets from log, and C++
    // constructs members in the order they are declared.
    MemoryLogSink sink;
    Log log{sink};
    AssetLibrary assets{TALLY_ASSET_DIR, log};
    std::shared_ptr<const Localization> base;
    std::vector<std::shared_ptr<const Localization>> locales;
};

TEST_F(ShippedLocalesTest, TheBaseListsDistinctDottedKeysIncludingTheOnesCodeUses) {
    ASSERT_TRUE(base);
    std::set<std::string> keys(base->items.begin(), base->items.end());
    // The set folds duplicates together, so a smaller size means that some key is listed twice.
    EXPECT_EQ(keys.size(), base->items.size()) << "a key repeats";
    // At least two parts of lowercase letters and digits, joined by single dots: "lang.name"
    // matches, while "lang", "Lang.name" and "lang..name" do not.
    const std::regex dotted("[a-z0-9]+(\\.[a-z0-9]+)+");
    for (const auto& key : base->items) EXPECT_TRUE(std::regex_match(key, dotted)) << key;
    for (const char* used : {"lang.name", "button.start.streaming", "button.start.recording"})
        EXPECT_TRUE(keys.count(used)) << used;
    EXPECT_FALSE(base->font.empty());
    EXPECT_FALSE(base->boldFont.empty());
}

TEST_F(ShippedLocalesTest, EveryLocaleFileIsListedAndTranslatesEveryKey) {
    std::vector<std::string> onDisk;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(TALLY_ASSET_DIR) / "locales"))
        if (entry.path().extension() == ".json" && entry.path().filename() != "base.json")
            onDisk.push_back("locales/" + entry.path().filename().string());
    // A directory is iterated in no particular order, so both lists are sorted before comparing.
    // The sorting is done on a copy because the order of kShippedLocales has a meaning of its own.
    // Equality works both ways: a file nobody listed fails as well as a listed file that is gone.
    std::vector<std::string> listed = kShippedLocales;
    std::sort(onDisk.begin(), onDisk.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(onDisk, listed);
    ASSERT_TRUE(base);
    for (std::size_t l = 0; l < locales.size(); ++l) {
        ASSERT_TRUE(locales[l]) << kShippedLocales[l];
        // Texts and keys are matched by index, so the sizes must agree before the loop may use i
        // on both lists.
        ASSERT_EQ(locales[l]->items.size(), base->items.size()) << kShippedLocales[l];
        for (std::size_t i = 0; i < base->items.size(); ++i)
            EXPECT_FALSE(locales[l]->items[i].empty())
                << kShippedLocales[l] << ": " << base->items[i];
    }
    // Keys missing from a locale, or not in the base, are reported when the file is read.
    EXPECT_TRUE(sink.Lines().empty()) << sink.Lines().front().text;
}

TEST_F(ShippedLocalesTest, LocalesNameThemselvesDistinctlyAndKeepTheEnglishLineBreaks) {
    ASSERT_TRUE(base && locales[0]);
    std::set<std::string> localeNames, readableNames;
    for (const auto& l : locales) {
        // A locale that was not read is skipped here but still fails the test, because the name
        // sets below then stay smaller than locales.
        if (!l) continue;
        localeNames.insert(l->localeName);
        EXPECT_FALSE(l->systemLanguage.empty()) << l->localeName;
        // Item 0 is taken as the language's name for itself, which relies on "lang.name" being the
        // first key of the base. Finding the key there instead of a text would mean it was not
        // translated.
        EXPECT_NE(l->items[0], "lang.name") << l->localeName;
        readableNames.insert(l->items[0]);
        for (std::size_t i = 0; i < base->items.size(); ++i) {
            // The first locale, English, is the reference, so a text with one "<br>" in English
            // needs exactly one in the other languages too.
            EXPECT_EQ(Count(l->items[i], "<br>"), Count(locales[0]->items[i], "<br>"))
                << l->localeName << ": " << base->items[i];
            // find_first_of looks for either character, so a single "{" or "}" anywhere in a text
            // is enough to fail.
            EXPECT_EQ(l->items[i].find_first_of("{}"), std::string::npos)
                << l->localeName << ": " << base->items[i];
        }
    }
    // Both sets reach the full count only if all locales were read and no two of them share a
    // name.
    EXPECT_EQ(localeNames.size(), locales.size());
    EXPECT_EQ(readableNames.size(), locales.size());
    EXPECT_FALSE(localeNames.count(base->localeName));
    EXPECT_EQ(localeNames, (std::set<std::string>{"en", "de", "es", "fr", "pt-BR", "ru"}));
}

TEST_F(ShippedLocalesTest, RussianUsesAFontWithCyrillicLetters) {
    // The search skips null slots, and the assertion below stops the test before the end iterator
    // could be dereferenced.
    auto ru = std::find_if(locales.begin(), locales.end(),
                           [](const auto& l) { return l && l->localeName == "ru"; });
    ASSERT_NE(ru, locales.end());
    EXPECT_EQ((*ru)->font, "DejaVu Sans");
    EXPECT_EQ((*ru)->boldFont, "DejaVu Sans");
}

// The controller configured the way the app's screens configure it, over the shipped files.
class ShippedLocalesScreenTest : public LanguagesTest {
protected:
    // The list is pasted into the JSON as it stands, so the caller passes a complete array with
    // its brackets. This lets a test put in entries that are not paths at all.
    void LoadController(const std::string& localeList) {
        LoadScreen(R"({"name": "Languages", "components": [{"type": "LocalizationController",
            "baseLocale": "locales/base.json", "locales": )" +
                   localeList + "}]}");
    }
};

TEST_F(ShippedLocalesScreenTest, AGermanDeviceStartsInGermanAndCyclesThroughEveryLocale) {
    // The device language has to be set before the screen is loaded, since the controller has
    // already picked its locale when LoadController returns.
    culture.language = "de";
    LoadController(R"(["locales/en.json", "locales/de.json", "locales/es.json", "locales/fr.json",
                       "locales/pt-BR.json", "locales/ru.json"])");
    auto* c = LocalizationController::instance();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetCurrentLanguageKeyName(), "de");
    EXPECT_EQ(LC::TR("button.start.streaming"), "Stream starten");
    std::vector<std::string> names;
    // The readable names come back in the order of the list, not sorted, which is what the
    // comparison checks.
    for (auto& [name, readable] : c->GetLanguages()) names.push_back(readable);
    EXPECT_EQ(names, (std::vector<std::string>{"English", "Deutsch", "Español", "Français",
                                               "Português (Brasil)", "Русский"}));
    c->LoadLocalization("ru");
    EXPECT_EQ(c->GetFont(true), "DejaVu Sans");
    EXPECT_TRUE(tp.sink.Lines().empty());
}

TEST_F(ShippedLocalesScreenTest, BrokenLocaleFilesAreNamedAndLeaveTheirSlotEmpty) {
    tp.preferences.SetString("locale", "de");
    // One readable file, one that does not exist and one entry that is no path or object. The last
    // two are reported separately, and all three keep a slot, so later entries would not move up.
    LoadController(R"(["locales/en.json", "locales/missing.json", 7])");
    auto* c = LocalizationController::instance();
    ASSERT_TRUE(c);
    EXPECT_EQ(Warnings("locales/missing.json: cannot read"), 1);
    EXPECT_EQ(Warnings("field 'locales': an entry is neither"), 1);
    EXPECT_EQ(c->localizations().size(), 3u);
    EXPECT_EQ(c->currentLocalization(), nullptr);  // "de" is not in this list
    // With no current locale the lookup hands back the key itself.
    EXPECT_EQ(LC::TR("button.start.streaming"), "button.start.streaming");
}

// Covers a locale written inside the screen, with its items either as a list in the order of the
// base or as an object by key. The third and fourth locales each have a fault that is reported by
// field name.
TEST_F(ShippedLocalesScreenTest, LocalesReadInBothFormsAndAShortListShowsKeysForTheRest) {
    LoadScreen(R"({"name": "Languages", "components": [{"type": "LocalizationController",
        "baseLocale": "locales/base.json", "locales": [
          {"localeName": "xx", "systemLanguage": "en", "items": ["Xish", "Go live"]},
          {"localeName": "yy", "items": {"button.start.recording": "Roll", "no.such.key": "?"}},
          {"localeName": "zz", "items": {"lang.name": 5}},
          {"items": []}]}]})");
    auto* c = LocalizationController::instance();
    ASSERT_TRUE(c);
    // "Go live" is second in the list and so belongs to the second key of the base, while the list
    // ends before the recording key.
    EXPECT_EQ(LC::TR("button.start.streaming"), "Go live");
    EXPECT_EQ(LC::TR("button.start.recording"), "button.start.recording");  // beyond the short list
    EXPECT_EQ(Warnings("'no.such.key' is not a key of the base locale"), 1);
    // "yy" lacks at least "lang.name" and "button.start.streaming", yet a single match is expected
    // for the missing texts.
    EXPECT_EQ(Warnings("no text for"), 1);
    EXPECT_EQ(Warnings("field 'items.lang.name': expected a text"), 1);
    EXPECT_EQ(Warnings("field 'localeName': missing"), 1);
    c->LoadLocalization("yy");
    EXPECT_EQ(LC::TR("button.start.recording"), "Roll");
    EXPECT_EQ(LC::TR("lang.name"), "lang.name");
    // A text of the wrong type costs "zz" its whole slot, whereas the unknown key in "yy" only
    // brings a warning and leaves that locale usable.
    EXPECT_EQ(c->localizations()[2], nullptr);
}

}  // namespace
}  // namespace tally::test
