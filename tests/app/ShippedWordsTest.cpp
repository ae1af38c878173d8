// A translated screen shows no English the user did not bring: on every screen and dialog, in
// every locale but English, upright and on its side, before the first poll and connected,
// each Latin word of a shown text (not a name OBS gives) is one of the locale's own words.
// "fps" in the Japanese strip is fine when the Japanese texts use it; "fps" in the Arabic strip
// before OBS answers is not. A failure names the locale, the state, the element and the word.
#include <gtest/gtest.h>

#include <cctype>

#include "ScreenTour.h"
#include "languages/LocalizationController.h"
#include "ui/Text.h"

namespace tally::test {
namespace {

// The runs of two or more Latin letters in `text`, lower-cased.
std::vector<std::string> LatinWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    auto end = [&] {
        if (word.size() >= 2) words.push_back(word);
        word.clear();
    };
    for (char c : text) {
        if (std::isalpha(static_cast<unsigned char>(c)))
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else
            end();
    }
    end();
    return words;
}

class ShippedWordsTest : public ScreenTour {
protected:
    void CollectForeign(OffscreenApp& o, const std::set<std::string>& own, const std::string& where,
                        std::vector<std::string>& foreign) {
        o.app->Ui().LayoutNow();
        std::function<void(Element&)> walk = [&](Element& e) {
            if (!e.ActiveSelf() || GroupAlpha(e) <= 0) return;
            for (const auto& c : e.Components()) {
                auto* text = dynamic_cast<Text*>(c.get());
                if (!text || !text->IsActiveAndEnabled() || !text->Shown() || text->Caret() ||
                    text->GetColor().a <= 0 || serverNames.count(text->GetText()))
                    continue;
                for (const auto& word : LatinWords(text->GetText()))
                    if (!own.count(word))
                        foreign.push_back(where + ": " + e.Path() + " \"" + text->GetText() +
                                          "\" (" + word + ")");
            }
            for (const auto& child : e.Children()) walk(*child);
        };
        for (const auto& root : o.app->GetScreen().Roots()) walk(*root);
    }

    // Every Latin word the current locale's texts use.
    static std::set<std::string> OwnWords() {
        std::set<std::string> own;
        const Localization* locale = LocalizationController::instance()->currentLocalization();
        if (!locale) return own;
        for (const auto& item : locale->items)
            for (auto& word : LatinWords(item)) own.insert(std::move(word));
        return own;
    }
};

TEST_F(ShippedWordsTest, EveryLatinWordOnATranslatedScreenIsTheLocalesOwn) {
    std::vector<std::string> locales;
    {
        auto probe = Start("en");
        for (const auto& l : LocalizationController::instance()->localizations())
            if (l && l->localeName != "en") locales.push_back(l->localeName);
    }
    ASSERT_GE(locales.size(), 5u);
    const std::vector<State> states = OfflineStates();

    std::vector<std::string> foreign;
    for (const auto& locale : locales) {
        auto o = Start(locale);
        ASSERT_EQ(LocalizationController::instance()->GetCurrentLanguageKeyName(), locale);
        const std::set<std::string> own = OwnWords();
        for (auto [w, h] : {std::pair{390, 844}, std::pair{844, 390}}) {
            o->app->Resize(w, h, 1);
            o->Frames(2);
            for (const auto& state : states) {
                state.show(*o);
                o->Frames(3);
                CollectForeign(
                    *o, own, locale + (w < h ? " portrait " : " landscape ") + state.name, foreign);
            }
        }
        ASSERT_TRUE(Connect(*o)) << locale;
        CollectForeign(*o, own, locale + " connected", foreign);
    }
    // The main screen lies under every overlay: name each of its words once per locale.
    std::string all;
    std::set<std::string> named;
    for (const auto& line : foreign) {
        std::string what = line.substr(line.find(": ") + 2);
        std::string locale = line.substr(0, line.find(' '));
        if (named.insert(locale + what).second) all += "\n  " + line;
    }
    EXPECT_TRUE(foreign.empty()) << named.size() << " English words:" << all;
}

// The words the app writes itself (the strip's stats line before OBS answers, the name of a
// microphone OBS has not reported, the layout editor's sample names) follow a change of
// language at once, and English keeps its own.
TEST_F(ShippedWordsTest, TheAppsOwnWordsFollowAChangeOfLanguage) {
    auto o = Start("ar");
    ShowOnly(*o, "/Editor/Customize");
    o->Frames(3);
    auto text = [&](const char* path) {
        Text* t = Get<Text>(*o, path);
        return t ? t->GetText() : std::string("(none)");
    };
    const char* stats = "/Main/Safe/Status/Stats";
    const char* mic = "/Main/Safe/Grid/ButtonsPanel/MicButton/Title";
    const char* sample = "/Editor/Customize/Grid/MicButton/Title";
    // The figures follow the machine's decimal mark (a comma under de_DE, say), the words the
    // language.
    const ICulture& culture = o->app->GetScreen().GetPlatform().culture;
    const std::string cpu = culture.FormatFixed(0, 1), fps = culture.FormatFixed(0, 2);
    EXPECT_EQ(text(stats), "\u0627\u0644\u0645\u0639\u0627\u0644\u062c: " + cpu + "%\u060c " + fps +
                               " \u0625\u0637\u0627\u0631/\u062b");
    EXPECT_EQ(text(mic), "\u0645\u064a\u0643\u0631\u0648\u0641\u0648\u0646-1");
    EXPECT_EQ(text(sample), "\u0645\u064a\u0643\u0631\u0648\u0641\u0648\u0646 1");

    ASSERT_TRUE(LocalizationController::instance()->LoadLocalization("de"));
    o->Frames(2);
    EXPECT_EQ(text(stats), "CPU: " + cpu + "%; " + fps + " fps");
    EXPECT_EQ(text(mic), "Mikrofon-1");
    EXPECT_EQ(text(sample), "Mikrofon 1");

    ASSERT_TRUE(LocalizationController::instance()->LoadLocalization("en"));
    o->Frames(2);
    EXPECT_EQ(text(stats), "CPU: " + cpu + "%, " + fps + " fps");
    EXPECT_EQ(text(mic), "Mic-1");
    EXPECT_EQ(text(sample), "Mic 1");
}

}  // namespace
}  // namespace tally::test
