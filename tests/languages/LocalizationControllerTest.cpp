/*
 * Checks how the controller chooses, loads, saves and announces a locale, and how it answers
 * lookups of translations, fonts and language names. Creation already loads one: a saved name
 * decides, else the system language, else the first in the list, so preferences, culture, base and
 * locales must be set before AddController. A load stores the name and then runs the handlers. A
 * lookup finds the key's position in the base list and takes the locale's item at that position,
 * or the key itself if there is none. One instance is shared by the process, so a test that needs
 * another run calls Restart first.
 */
#include <gtest/gtest.h>

#include "LanguagesTestSupport.h"
#include "languages/LC.h"
#include "languages/LocalizationController.h"

namespace tally::test {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

class LocalizationControllerTest : public LanguagesTest {
protected:
    // The marker tells a missing preference from one saved as an empty string.
    std::string Saved() const { return tp.preferences.GetString("locale", "<absent>"); }
    // Counts OnLocalizationLoad before creation, so the load at start is seen too.
    std::function<void(LocalizationController&)> CountLoads() {
        return [this](LocalizationController& c) { c.OnLocalizationLoad.Add([this] { ++loads; }); };
    }
    int loads = 0;
};

TEST_F(LocalizationControllerTest, FirstRunPicksTheLocaleOfTheSystemLanguageElseTheFirst) {
    struct Case {
        std::string systemLanguage, expected;
    };
    for (const auto& c : {Case{"fr", "fr"}, Case{"de", "de"}, Case{"ja", "en"}, Case{"", "en"}}) {
        // Without a restart the controller of the previous case would still be the instance, and
        // the new one would step aside.
        Restart();
        // The previous case saved its choice, which would otherwise win over the system language.
        tp.preferences.DeleteKey("locale");
        culture.language = c.systemLanguage;
        auto& controller = AddController();
        EXPECT_EQ(controller.GetCurrentLanguageKeyName(), c.expected) << c.systemLanguage;
        EXPECT_EQ(Saved(), c.expected) << c.systemLanguage;
    }
}

TEST_F(LocalizationControllerTest, ALaterRunLoadsTheSavedLocaleAndRaisesTheEventOnce) {
    // The system language differs from the saved name, so the German result can come from the
    // preference alone.
    culture.language = "fr";
    tp.preferences.SetString("locale", "de");
    auto& c = AddController(CountLoads());
    EXPECT_EQ(c.GetCurrentLanguageKeyName(), "de");
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(c.Translate("greeting"), "Hallo");
}

TEST_F(LocalizationControllerTest, ASavedNameThatMatchesNothingLeavesNoLocaleAndShowsKeys) {
    tp.preferences.SetString("locale", "xx");
    auto& c = AddController(CountLoads());
    EXPECT_EQ(c.currentLocalization(), nullptr);
    // A failed match at start is not a load: no event is raised, and there is no fallback to the
    // system language or the first locale.
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(c.GetCurrentLanguageKeyName(), "");
    EXPECT_EQ(c.Translate("greeting"), "greeting");
    EXPECT_EQ(Warnings("LocalizationController: currentLocalization or baseLocalization is null!"),
              1);
    // Fonts still fall back to the base while there is no current locale.
    EXPECT_EQ(c.GetFont(false), "Base Sans");
    // The unmatched name stays in the preferences; it is not replaced by a default.
    EXPECT_EQ(Saved(), "xx");
}

// The buttons translate their titles every frame: a warning is logged once, not 120 times a
// second, and again only after the state it is about has changed.
TEST_F(LocalizationControllerTest, AWarningOfAKindIsLoggedOnceUntilTheStateChanges) {
    const std::string noLocale =
        "LocalizationController: currentLocalization or baseLocalization is null!";
    // It lands at position 3, right after French, where the step from French below will reach it.
    locales.push_back(nullptr);  // a locale file that could not be read
    tp.preferences.SetString("locale", "xx");
    auto& c = AddController();
    auto frames = [&](std::string_view key) {
        for (int i = 0; i < 120; ++i) EXPECT_EQ(LC::TR(key), key);
    };
    frames("greeting");
    EXPECT_EQ(Warnings(noLocale), 1);

    // A successful load changes the state, so warnings logged before it may appear again later.
    c.LoadLocalization("fr");
    frames("no.such.key");
    frames("other.key");
    EXPECT_EQ(Warnings("can't find key no.such.key"), 1);
    // Warnings are remembered per key: a second unknown key gets its own, and 120 lookups of
    // either add just one.
    EXPECT_EQ(Warnings("can't find key other.key"), 1);
    EXPECT_EQ(Warnings(noLocale), 1);

    c.LoadNextLocalization();  // the empty slot: no locale again
    ASSERT_EQ(c.currentLocalization(), nullptr);
    frames("greeting");
    // The count is a running total: one from the start with "xx" and one for the empty slot.
    EXPECT_EQ(Warnings(noLocale), 2);
    c.LoadLocalization("en");
    frames("no.such.key");
    // The change of locale also forgets which unknown keys were reported, so the same key is
    // logged a second time.
    EXPECT_EQ(Warnings("can't find key no.such.key"), 2);
}

TEST_F(LocalizationControllerTest, WithUseBaseLocaleTheBaseLoadsByNameAndShowsEveryKey) {
    tp.preferences.SetString("locale", "base");
    // The flag has to be set before creation, because the saved name "base" is looked up while the
    // controller is created.
    auto& c =
        AddController([](LocalizationController& controller) { controller.useBaseLocale = true; });
    EXPECT_EQ(c.currentLocalization(), c.baseLocalization());
    for (const char* key : {"lang.name", "button.start.streaming", "two.lines"})
        EXPECT_EQ(c.Translate(key), key);
    // The base comes first and is listed as "keys", not under its own item "lang.name".
    EXPECT_EQ(
        c.GetLanguages(),
        (Pairs{{"base", "keys"}, {"en", "English"}, {"de", "Deutsch"}, {"fr", "Fran\u00e7ais"}}));
    c.LoadNextLocalization();
    EXPECT_EQ(c.GetCurrentLanguageKeyName(), "en");
    c.LoadLocalization("base");
    // The base has no place of its own in the cycle: next from it gives the first locale, and
    // previous gives the last, as when no locale is loaded.
    c.LoadPreviousLocalization();
    EXPECT_EQ(c.GetCurrentLanguageKeyName(), "fr");
}

TEST_F(LocalizationControllerTest, WithoutUseBaseLocaleTheBaseCannotBeLoadedByName) {
    auto& c = AddController();
    EXPECT_FALSE(c.LoadLocalization("base"));
    // Names are compared with case, so "EN" does not find "en"; a failed load leaves the current
    // locale in place.
    EXPECT_FALSE(c.LoadLocalization("EN"));
    EXPECT_EQ(c.GetCurrentLanguageKeyName(), "en");
    EXPECT_TRUE(c.LoadLocalization("fr"));
    EXPECT_EQ(c.GetLanguages(),
              (Pairs{{"en", "English"}, {"de", "Deutsch"}, {"fr", "Fran\u00e7ais"}}));
}

TEST_F(LocalizationControllerTest, LoadingTheCurrentLocaleAgainStillSavesAndRaises) {
    auto& c = AddController(CountLoads());
    // Clears the unsaved mark left by the load at start, so the dirty state checked below can come
    // from the second load alone.
    tp.preferences.Save();
    EXPECT_TRUE(c.LoadLocalization("en"));
    EXPECT_EQ(loads, 2);
    EXPECT_TRUE(tp.preferences.IsDirty());
}

TEST_F(LocalizationControllerTest, HandlersRunAfterTheChoiceIsSaved) {
    auto& c = AddController();
    std::string seen;
    // Added after creation, so it sees the German load and not the one at start.
    c.OnLocalizationLoad.Add([&] { seen = Saved(); });
    c.LoadLocalization("de");
    EXPECT_EQ(seen, "de");
}

TEST_F(LocalizationControllerTest, TranslationFallsBackToTheKey) {
    auto& c = AddController();
    c.LoadLocalization("fr");
    // In the base list but beyond the end of the French list: the key, and nothing logged.
    EXPECT_EQ(c.Translate("two.lines"), "two.lines");
    EXPECT_TRUE(tp.sink.Lines().empty());
    // Not a key at all, the empty text included: the key, with a warning naming it.
    EXPECT_EQ(c.Translate("no.such.key"), "no.such.key");
    EXPECT_EQ(Warnings("LocalizationController: can't find key no.such.key"), 1);
    EXPECT_EQ(c.Translate(""), "");
    // One warning is for "no.such.key" and one for the empty key.
    EXPECT_EQ(tp.sink.Count(LogLevel::Warning, "can't find key"), 2);
    // A named locale, current or not.
    EXPECT_EQ(c.Translate(c.localizations()[1].get(), "greeting"), "Hallo");
    EXPECT_EQ(c.GetLanguageName(c.localizations()[1].get()), "Deutsch");
    EXPECT_EQ(c.GetCurrentLanguageReadableName(), "Fran\u00e7ais");
}

TEST_F(LocalizationControllerTest, AnEmptyTranslationIsATranslation) {
    // The item exists and is empty, so it is returned as it is; the fallback to the key is for a
    // position beyond the list.
    locales[0] = MakeLocale("en", "en", {"English", ""});
    auto& c = AddController();
    EXPECT_EQ(c.Translate("button.start.streaming"), "");
}

TEST_F(LocalizationControllerTest, TheFirstOfTwoEqualKeysWins) {
    base = MakeLocale("base", "", {"k", "k"});
    locales = {MakeLocale("en", "en", {"first", "second"})};
    // Both entries have items, so "second" would show that the later position had been taken.
    EXPECT_EQ(AddController().Translate("k"), "first");
}

TEST_F(LocalizationControllerTest, NextAndPreviousWrapAround) {
    auto& c = AddController();
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        c.LoadNextLocalization();
        seen.push_back(c.GetCurrentLanguageKeyName());
    }
    for (int i = 0; i < 3; ++i) {
        c.LoadPreviousLocalization();
        seen.push_back(c.GetCurrentLanguageKeyName());
    }
    // From English, three steps forward end on English again, and three steps back do the same in
    // reverse order.
    EXPECT_EQ(seen, (std::vector<std::string>{"de", "fr", "en", "fr", "de", "en"}));
}

TEST_F(LocalizationControllerTest, FromNoLocaleNextGivesTheFirstAndPreviousTheLast) {
    tp.preferences.SetString("locale", "xx");
    auto& c = AddController();
    c.LoadNextLocalization();
    EXPECT_EQ(c.GetCurrentLanguageKeyName(), "en");
    // The step above saved "en"; the unmatched name must be put back or the next run would start
    // in English.
    tp.preferences.SetString("locale", "xx");
    // Destroys the old screen and its controller, so c must not be used after this point.
    Restart();
    AddController().LoadPreviousLocalization();
    EXPECT_EQ(LocalizationController::instance()->GetCurrentLanguageKeyName(), "fr");
}

TEST_F(LocalizationControllerTest, FontsComeFromTheLocaleElseTheBaseAndNeverCrossKinds) {
    auto& c = AddController();
    c.LoadLocalization("de");
    EXPECT_EQ(c.GetFont(false), "German Serif");
    EXPECT_EQ(c.GetFont(true), "Base Sans Bold");  // German has no bold font
    c.LoadLocalization("en");
    EXPECT_EQ(c.GetFont(false), "Base Sans");

    base = MakeLocale("base", "", {"lang.name"}, "Base Sans");
    // The controller received its base at creation, so assigning the fixture's base takes effect
    // in the next one.
    Restart();
    auto& plain = AddController();
    plain.LoadLocalization("de");
    EXPECT_EQ(plain.GetFont(true), "");  // neither has a bold font: nothing, not the regular one
}

TEST_F(LocalizationControllerTest, ALocaleWithoutItsNameIsListedUnderItsLocaleName) {
    locales.push_back(MakeLocale("pt-BR", "pt", {}));
    // Here the name looked up equals its key, which counts as having no name, just like the empty
    // list above.
    locales.push_back(MakeLocale("it", "it", {"lang.name"}));  // "translated" as the key itself
    auto& c = AddController();
    auto languages = c.GetLanguages();
    ASSERT_EQ(languages.size(), 5u);
    EXPECT_EQ(languages[3], (std::pair<std::string, std::string>{"pt-BR", "pt-BR"}));
    EXPECT_EQ(languages[4], (std::pair<std::string, std::string>{"it", "it"}));
}

TEST_F(LocalizationControllerTest, WithoutABaseLocaleNothingLoadsAndEveryKeyIsUnknown) {
    base = nullptr;
    auto& c = AddController(CountLoads());
    EXPECT_EQ(Warnings("LocalizationController: base locale is not assigned!"), 1);
    EXPECT_EQ(c.currentLocalization(), nullptr);
    EXPECT_EQ(c.GetCurrentLanguageKeyName(), "");
    EXPECT_EQ(c.GetFont(false), "");
    EXPECT_EQ(loads, 0);
    // No default is chosen or saved without a base, so a later run still counts as having no saved
    // locale.
    EXPECT_FALSE(tp.preferences.HasKey("locale"));
    c.LoadLocalization("de");
    // Positions come from the base list, so asking for German by name does not help: the key
    // cannot be matched to an item.
    EXPECT_EQ(c.Translate("greeting"), "greeting");
    EXPECT_EQ(Warnings("can't find key greeting"), 1);
}

TEST_F(LocalizationControllerTest, HoldingZAndReleasingLStepsOncePerRelease) {
    auto& c = AddController();
    // Z stays down through both rounds; the step comes in the frame that sees L released, not the
    // one that sees it pressed.
    tp.keyboard.Press(Key::Z);
    for (int i = 0; i < 2; ++i) {
        tp.keyboard.Press(Key::L);
        Frame();
        tp.keyboard.Release(Key::L);
        Frame();
        Frame();
    }
    // Two releases lead from English over German to French. If the extra frame after each release
    // stepped too, four steps would end on German.
    EXPECT_EQ(c.GetCurrentLanguageKeyName(), "fr");
    tp.keyboard.Release(Key::Z);
    tp.keyboard.Press(Key::L);
    tp.keyboard.Release(Key::L);
    // L is released while Z is up, so this frame does not step. The release does not carry over,
    // so pressing Z afterwards comes too late.
    Frame();
    tp.keyboard.Press(Key::Z);
    Frame();
    EXPECT_EQ(c.GetCurrentLanguageKeyName(), "fr");
}

TEST_F(LocalizationControllerTest, ASecondControllerStepsAside) {
    auto& first = AddController();
    Element& e = screen->AddRoot("Second");
    auto& second = e.AddComponent<LocalizationController>();
    second.SetBaseLocalization(base);
    // It gets a usable locale of its own, so the null current locale below shows that it did not
    // load, not that it had nothing to load.
    second.SetLocalizations({MakeLocale("ru", "ru", {"Русский"})});
    screen->StartElement(e);
    EXPECT_EQ(LocalizationController::instance(), &first);
    EXPECT_EQ(second.currentLocalization(), nullptr);
    // Removing the one that stepped aside must leave the instance pointing at the first.
    screen->Destroy(e);
    Frame();
    EXPECT_EQ(LocalizationController::instance(), &first);
}

}  // namespace
}  // namespace tally::test
