/*
 * Drives localized texts and the language button on a fake screen and compares what the Text
 * elements end up showing. A text keeps its authored content until its first active frame, when it
 * subscribes and refreshes; after that a locale load rewrites it at once, without another frame.
 * Most tests therefore create the controller and the texts, run one frame, then change a key,
 * format or locale and compare. Changes to the base or the locales must come before AddController,
 * which hands them over and loads a locale right away.
 */
#include <gtest/gtest.h>

#include "LanguagesTestSupport.h"
#include "languages/LC.h"
#include "languages/LanguageButton.h"
#include "languages/LocalazableUIText.h"
#include "ui/Text.h"

namespace tally::test {
namespace {

class LocalazableUITextTest : public LanguagesTest {
protected:
    // A text element with a localized text on it, created but before its first frame.
    LocalazableUIText& AddText(std::optional<std::string> key, std::string format = "",
                               Element* parent = nullptr) {
        // A parent lets a test place the text below an inactive element, where it gets no first
        // frame.
        Element& e = parent ? parent->AddChild("Text") : screen->AddRoot("Text");
        auto& text = e.AddComponent<Text>();
        // The authored text and font are markers: a test that still sees them knows that no
        // refresh has replaced them.
        text.SetText("authored");
        text.SetFont("Authored Font");
        auto& l = e.AddComponent<LocalazableUIText>();
        l.key = std::move(key);
        // An empty argument keeps the component's own default format instead of storing an empty
        // one.
        if (!format.empty()) l.format = std::move(format);
        // Texts made here share one counter, so a test with several texts sees the sum of their
        // refreshes. It is hooked up before the start so that the first refresh counts too.
        l.OnContentUpdate = [this] { ++updates; };
        screen->StartElement(e);
        return l;
    }
    static const std::string& Shown(const LocalazableUIText& l) {
        // Reads the Text on the component's own element, so it does not suit a component whose
        // targetText points to another element.
        return l.GetElement().GetComponent<Text>()->GetText();
    }

    int updates = 0;
};

TEST_F(LocalazableUITextTest, ShowsItsAuthoredTextUntilItsFirstFrameThenTheTranslation) {
    AddController();
    auto& l = AddText("greeting");
    EXPECT_EQ(Shown(l), "authored");
    EXPECT_EQ(updates, 0);
    Frame();
    EXPECT_EQ(Shown(l), "Hello");
    // The English locale has no font of its own, so this one comes from the base.
    EXPECT_EQ(l.targetText->Style().fontFamily, "Base Sans");
    EXPECT_EQ(updates, 1);
}

TEST_F(LocalazableUITextTest, ARefreshTranslatesThenFormatsThenBreaksLinesThenUpperCases) {
    struct Case {
        std::string key, format;
        bool allCapital;
        std::string expected;
    };
    // The order shows in "two.lines" with allCapital: "one<br>two" becomes two lines and then
    // "ONE\nTWO". Upper-casing first would give "<BR>", which is not replaced.
    const Case cases[] = {
        {"greeting", "say: {0}", true, "SAY: HELLO"},           // the prefix is in capitals too
        {"two.lines", "", false, "one\ntwo"},                   // "<br>" from the translation
        {"greeting", "{0}<br>{{x}}", false, "Hello\n{x}"},      // and from the format
        {"greeting", "a<BR>{0}<Br>", false, "a<BR>Hello<Br>"},  // only the exact tag
        {"two.lines", "", true, "ONE\nTWO"},                    // upper case comes after "<br>"
        {"button.start.streaming", "", false, "Start streaming"},
        {"not.a.key", "", false, "not.a.key"},
    };
    AddController();
    for (const auto& c : cases) {
        auto& l = AddText(c.key, c.format);
        l.allCapital = c.allCapital;
        Frame();
        EXPECT_EQ(Shown(l), c.expected) << c.key << " / " << c.format;
        // The old text and its subscription are gone after the frame that follows Destroy, so the
        // next case starts without it.
        screen->Destroy(l.GetElement());
        Frame();
    }
}

TEST_F(LocalazableUITextTest, AKeyWithoutTranslationShowsTheKeyItself) {
    // The key is at position 1 of the base list, but this English list ends at position 0. A known
    // key without an item falls back to the key and logs nothing.
    locales[0] = MakeLocale("en", "en", {"English"});
    AddController();
    auto& l = AddText("button.start.streaming");
    Frame();
    EXPECT_EQ(Shown(l), "button.start.streaming");
    EXPECT_TRUE(tp.sink.Lines().empty());
}

TEST_F(LocalazableUITextTest, AnEmptyOrMissingKeyShowsEmptyTextOrOnlyTheFormatAndLogsNothing) {
    AddController();
    auto& empty = AddText("");
    auto& missing = AddText(std::nullopt, "[{0}]");
    Frame();
    EXPECT_EQ(Shown(empty), "");
    EXPECT_EQ(Shown(missing), "[]");
    // The controller's Translate warns about an empty key, so an empty log means that the text
    // settles both cases without that lookup.
    EXPECT_TRUE(tp.sink.Lines().empty());
}

TEST_F(LocalazableUITextTest, AnInvalidFormatShowsTheTranslationUnformattedWithOneWarning) {
    AddController();
    // There is one argument, at index 0, so "{1}" makes the whole format invalid and "{0}" is not
    // filled in either.
    auto& l = AddText("greeting", "{1} and {0}");
    Frame();
    EXPECT_EQ(Shown(l), "Hello");
    auto* c = LocalizationController::instance();
    // The load refreshes the text a second time with the same bad format; the warning count below
    // must still be 1.
    c->LoadLocalization("de");
    EXPECT_EQ(Shown(l), "Hallo");
    EXPECT_EQ(
        Warnings("LocalazableUIText: /Text: format '{1} and {0}' is not a valid composite format"),
        1);
}

TEST_F(LocalazableUITextTest, UpperCaseFollowsTheDeviceCultureNotTheLanguage) {
    // Items match the base list by position: "button.start.streaming" gives "istanbul", "greeting"
    // the word with sharp s, and "two.lines" the one with dotless i.
    locales[0] =
        MakeLocale("en", "en", {"English", "istanbul", "stra\u00dfe", "\u0131\u015f\u0131k"});
    AddController();
    struct Case {
        std::string culture, key, expected;
    };
    const Case cases[] = {
        {"tr", "button.start.streaming", "\u0130STANBUL"},  // dotted capital I
        {"en", "button.start.streaming", "ISTANBUL"},
        {"tr", "two.lines", "I\u015eIK"},  // dotless i to I
        {"de", "greeting", "STRASSE"},     // sharp s grows to two letters
    };
    for (const auto& c : cases) {
        // Changed after the controller has chosen English, so the translations stay the same and
        // just the casing rules differ.
        culture.language = c.culture;
        auto& l = AddText(c.key);
        l.allCapital = true;
        Frame();
        EXPECT_EQ(Shown(l), c.expected) << c.culture << " " << c.key;
        screen->Destroy(l.GetElement());
        Frame();
    }
}

TEST_F(LocalazableUITextTest, TheLocaleFontIsUsedOnlyWhenOneIsSetAndWanted) {
    // Neither this base nor the English locale names a font, so the first half of the test has
    // nothing to apply.
    base = MakeLocale("base", "", {"lang.name", "greeting"});
    locales = {MakeLocale("en", "en", {"English", "Hello"}),
               MakeLocale("ru", "ru", {"Русский", "Привет"}, "DejaVu Sans", "DejaVu Sans")};
    auto& c = AddController();
    auto& plain = AddText("greeting");
    auto& bold = AddText("greeting");
    bold.bBold = true;
    auto& own = AddText("greeting");
    own.bUseLocaleFont = false;
    Frame();
    EXPECT_EQ(plain.targetText->Style().fontFamily, "Authored Font");  // no font anywhere
    // Bold is wanted here, but without a locale font the style stays as it was; it turns bold
    // below, once Russian brings a font.
    EXPECT_FALSE(bold.targetText->Style().bold);
    c.LoadLocalization("ru");
    EXPECT_EQ(plain.targetText->Style().fontFamily, "DejaVu Sans");
    EXPECT_FALSE(plain.targetText->Style().bold);
    EXPECT_EQ(bold.targetText->Style().fontFamily, "DejaVu Sans");
    EXPECT_TRUE(bold.targetText->Style().bold);
    EXPECT_EQ(own.targetText->Style().fontFamily, "Authored Font");
    EXPECT_EQ(Shown(own), "Привет");
}

TEST_F(LocalazableUITextTest, SetKeyAndSetFormatRefreshOnlyOnAChange) {
    AddController();
    auto& l = AddText("greeting");
    Frame();
    // Drops the refresh of the first frame, so the counts below come from the setters alone.
    updates = 0;
    l.SetKey("greeting");
    EXPECT_EQ(updates, 0);
    l.SetKey("two.lines");
    EXPECT_EQ(Shown(l), "one\ntwo");
    l.SetKey("");
    EXPECT_EQ(updates, 2);
    l.SetKey(std::nullopt);  // absent and empty differ
    EXPECT_EQ(updates, 3);
    l.SetKey("greeting");
    l.SetFormat("<{0}>");
    EXPECT_EQ(Shown(l), "<Hello>");
    l.SetFormat("<{0}>");
    // The five are "two.lines", the empty key, the absent key, "greeting" and the first SetFormat;
    // the repeated format adds none.
    EXPECT_EQ(updates, 5);
    l.key = "two.lines";  // a plain write does not refresh
    EXPECT_EQ(Shown(l), "<Hello>");
}

TEST_F(LocalazableUITextTest,
       AChangeOfLocaleRefreshesShownAndHiddenTextsAtOnceButNotNeverShownOnes) {
    auto& c = AddController();
    auto& shown = AddText("greeting");
    auto& hidden = AddText("greeting");
    Element& closed = screen->AddRoot("Closed");
    closed.SetActive(false);
    // Its parent is inactive, so the frame below does not start it and it is not yet subscribed
    // when German loads.
    auto& neverShown = AddText("greeting", "", &closed);
    Frame();
    hidden.GetElement().SetActive(false);
    c.LoadLocalization("de");
    EXPECT_EQ(Shown(shown), "Hallo");
    EXPECT_EQ(Shown(hidden), "Hallo");
    EXPECT_EQ(Shown(neverShown), "authored");
    closed.SetActive(true);
    // The first frame after activation reads the locale current by then, so the missed event does
    // no harm.
    Frame();
    EXPECT_EQ(Shown(neverShown), "Hallo");
}

TEST_F(LocalazableUITextTest, ADestroyedTextIsNoLongerRefreshed) {
    auto& c = AddController();
    auto& l = AddText("greeting");
    Frame();
    // Taken after the first frame, when the text has subscribed. Comparing with this number keeps
    // the check independent of other handlers.
    std::size_t subscribed = c.OnLocalizationLoad.HandlerCount();
    screen->Destroy(l.GetElement());
    Frame();
    EXPECT_EQ(c.OnLocalizationLoad.HandlerCount(), subscribed - 1);
    c.LoadLocalization("de");
    // The one update is from the first frame; the German load added none.
    EXPECT_EQ(updates, 1);
}

TEST_F(LocalazableUITextTest, ATextReadsItsFieldsAndFindsItsTextElementFromTheScreen) {
    AddController();
    // Two localized texts sit on one element: the first names no target and writes to the Text
    // beside it, the second writes to the child "Label".
    LoadScreen(
        R"({"name": "Title", "children": [{"name": "Label", "components": [{"type": "Text", "text": "x"}]}],
      "components": [{"type": "Text", "text": "own"},
                     {"type": "LocalazableUIText", "key": "greeting", "format": "{0}!", "allCapital": true},
                     {"type": "LocalazableUIText", "targetText": "Label", "key": "two.lines", "bUseLocaleFont": false}]})");
    Frame();
    Element* title = screen->FindByPath("/Title");
    EXPECT_EQ(title->GetComponent<Text>()->GetText(), "HELLO!");
    EXPECT_EQ(title->Find("Label")->GetComponent<Text>()->GetText(), "one\ntwo");
    // With bUseLocaleFont off the base font is not applied, and the label keeps the font a Text
    // has when the screen names none.
    EXPECT_EQ(title->Find("Label")->GetComponent<Text>()->Style().fontFamily, "DejaVu Sans");
}

TEST_F(LocalazableUITextTest, LcTrAnswersErrorWithoutAControllerAndEmptyForAnEmptyKey) {
    EXPECT_EQ(LC::TR("greeting"), "error");
    tp.preferences.SetString("locale", "xx");  // no current locale: a question would warn
    AddController();
    EXPECT_EQ(LC::TR(""), "");
    EXPECT_TRUE(tp.sink.Lines().empty());
    // Must follow the empty-log check, because this lookup without a current locale does warn.
    EXPECT_EQ(LC::TR("greeting"), "greeting");
    LocalizationController::instance()->LoadLocalization("de");
    EXPECT_EQ(LC::TR("button.start.streaming"), "Streaming starten");
}

TEST_F(LocalazableUITextTest, LanguageButtonShowsTheNewNameAfterEitherStepAndWhenShown) {
    auto& c = AddController();
    LoadScreen(
        R"({"name": "Language", "children": [{"name": "Title", "components": [{"type": "Text"}]}],
      "components": [{"type": "LanguageButton", "title": "Title"}]})");
    Element* e = screen->FindByPath("/Language");
    auto* button = e->GetComponent<LanguageButton>();
    Text* title = e->Find("Title")->GetComponent<Text>();
    // No frame has run: the button fills its title as soon as the screen is loaded.
    EXPECT_EQ(title->GetText(), "English");
    button->LoadNextLanguage();
    EXPECT_EQ(title->GetText(), "Deutsch");
    button->LoadPreviousLanguage();
    button->LoadPreviousLanguage();
    // Two steps back from German: first English, then around the start of the list to French.
    EXPECT_EQ(title->GetText(), "Fran\u00e7ais");
    c.LoadLocalization("de");  // the button does not listen
    EXPECT_EQ(title->GetText(), "Fran\u00e7ais");
    // Showing the button again makes it read the current name, which picks up the German load it
    // missed.
    e->SetActive(false);
    e->SetActive(true);
    EXPECT_EQ(title->GetText(), "Deutsch");
}

}  // namespace
}  // namespace tally::test
