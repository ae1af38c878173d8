/*
 * Puts the theme controller through its start, its lookup by name and its key cycle, on fake
 * preferences, keyboard and log. Themes are built in code through the shared fixture, except in
 * the last group, which writes JSON files to a temporary directory and loads a screen that lists
 * them. The controller registers itself as a process-wide instance, so the fixtures reset that
 * before and after each test. Order matters: a saved choice has to be stored before the controller
 * is created, and a handler added after creation misses the load that creation causes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "AppearanceTestSupport.h"
#include "appearance/ColorThemeController.h"

namespace tally::test {
namespace {

class ColorThemeControllerTest : public AppearanceTest {
protected:
    // The fallback text keeps a key that was never written apart from one saved as an empty
    // string, because the controller treats the two differently.
    std::string SavedTheme() const { return tp.preferences.GetString("theme", "<absent>"); }
    // Marks the store clean, so a later IsDirty() tells whether anything was written.
    void ForgetWrites() { tp.preferences.Save(); }
};

// The default goes by position in the list: "dark" stands first here and wins over "light".
TEST_F(ColorThemeControllerTest, FirstRunLoadsTheFirstThemeWhateverItsNameAndSavesIt) {
    auto& c = AddController({MakeTheme("dark", 1), MakeTheme("light", 2)});
    ASSERT_TRUE(c.currentTheme());
    EXPECT_EQ(c.currentTheme()->themeName, "dark");
    EXPECT_EQ(SavedTheme(), "dark");
    EXPECT_EQ(ColorThemeController::instance(), &c);
}

TEST_F(ColorThemeControllerTest, ALaterRunLoadsTheSavedThemeOnceAndSavesItsNameAgain) {
    tp.preferences.SetString("theme", "light");
    ForgetWrites();
    // Creation is spelled out instead of going through AddController, because the handler has to
    // be attached before StartElement to catch the load that happens inside it.
    Element& e = screen->AddRoot("Themes");
    auto& c = e.AddComponent<ColorThemeController>();
    c.SetThemes({MakeTheme("dark", 1), MakeTheme("light", 2)});
    Watch(c);
    screen->StartElement(e);
    // A single entry shows that the first theme was not loaded on the way to the saved one.
    EXPECT_EQ(loaded, (std::vector<std::string>{"light"}));
    EXPECT_EQ(c.currentTheme(), c.themes()[1].get());
    // The saved text is the same before and after, so it is the dirty flag that shows the name was
    // written again.
    EXPECT_TRUE(tp.preferences.IsDirty());
    EXPECT_EQ(SavedTheme(), "light");
}

TEST_F(ColorThemeControllerTest, ASavedNameThatNoThemeHasLoadsTheFirstAndReplacesTheChoice) {
    tp.preferences.SetString("theme", "sepia");
    auto& c = AddController({MakeTheme("dark", 1), MakeTheme("light", 2)});
    EXPECT_EQ(c.GetCurrentThemeName(), "dark");
    // The unknown name is not kept for a later run: loading the fallback overwrites "sepia".
    EXPECT_EQ(SavedTheme(), "dark");
}

// With the key absent the first theme would load and be saved; with an empty value nothing loads,
// the value stays and no warning is logged.
TEST_F(ColorThemeControllerTest, ASavedEmptyNameIsAChoiceThatLoadsNothing) {
    tp.preferences.SetString("theme", "");
    auto& c = AddController({MakeTheme("dark", 1), MakeTheme("light", 2)});
    EXPECT_EQ(c.currentTheme(), nullptr);
    // This is the fixed answer for having no current theme. It does not come from the head of the
    // list, which is "dark".
    EXPECT_EQ(c.GetCurrentThemeName(), "light");
    EXPECT_EQ(SavedTheme(), "");
    EXPECT_TRUE(tp.sink.Lines().empty());
}

TEST_F(ColorThemeControllerTest, LoadingTheCurrentThemeAgainRaisesNothingAndWritesNothing) {
    auto& c = AddController({MakeTheme("light", 1), MakeTheme("dark", 2)});
    Watch(c);
    // Has to follow the creation, whose first load saves a name and would leave the store dirty.
    ForgetWrites();
    c.LoadThemeByName("light");
    EXPECT_TRUE(loaded.empty());
    EXPECT_FALSE(tp.preferences.IsDirty());

    c.LoadThemeByName("dark");
    c.LoadThemeByName("dark");
    EXPECT_EQ(loaded, (std::vector<std::string>{"dark"}));
}

// The controller sets the current theme, raises the event and then saves. A handler that reads the
// store during the event therefore still gets the previous name.
TEST_F(ColorThemeControllerTest, HandlersSeeTheNewThemeAsCurrentBeforeTheChoiceIsSaved) {
    auto& c = AddController({MakeTheme("light", 1), MakeTheme("dark", 2)});
    std::string currentSeen, savedSeen;
    c.OnThemeLoad.Add([&](const ColorTheme&) {
        currentSeen = c.GetCurrentThemeName();
        savedSeen = SavedTheme();
    });
    c.LoadThemeByName("dark");
    EXPECT_EQ(currentSeen, "dark");
    EXPECT_EQ(savedSeen, "light");
    EXPECT_EQ(SavedTheme(), "dark");
}

TEST_F(ColorThemeControllerTest,
       LoadThemeByNameIgnoresAnEmptyNameAndFallsBackToTheFirstForAnUnknownOne) {
    auto& c = AddController({MakeTheme("light", 1), MakeTheme("dark", 2)});
    // Moves away from the first theme, so that the fallback to it further down is a real change
    // and raises an event.
    c.LoadThemeByName("dark");
    Watch(c);
    c.LoadThemeByName("");
    EXPECT_TRUE(loaded.empty());
    c.LoadThemeByName("Light");  // names match exactly, case included
    EXPECT_EQ(loaded, (std::vector<std::string>{"light"}));
}

TEST_F(ColorThemeControllerTest, GetCurrentThemeNameIsLightBeforeAnyThemeLoads) {
    auto& c = AddController({});
    EXPECT_EQ(c.currentTheme(), nullptr);
    EXPECT_EQ(c.GetCurrentThemeName(), "light");
}

TEST_F(ColorThemeControllerTest, AnEmptyListOrAMissingFirstThemeWarnsAndLoadsNothing) {
    // The second list has a usable theme behind a null first entry. The controller is not expected
    // to search on for it.
    for (auto themes : {ColorThemeController::ThemeList{},
                        ColorThemeController::ThemeList{nullptr, MakeTheme("dark", 2)}}) {
        tp.sink.Clear();
        // Drops the controller of the previous round. While that one was registered, a new one
        // would step aside and log no warning about its list.
        Restart();
        auto& c = AddController(themes);
        EXPECT_EQ(c.currentTheme(), nullptr);
        EXPECT_EQ(Warnings("ColorThemeController: the theme list is missing"), 1);
        // Nothing is saved, so a later run with a good list still counts as a first run.
        EXPECT_FALSE(tp.preferences.HasKey("theme"));
    }
}

// The theme key combination, through the keyboard as the frame loop sees it.
class ThemeKeysTest : public ColorThemeControllerTest {
protected:
    // Alt goes up last, because a step needs it held while T is released.
    void TapT(Key alt) {
        tp.keyboard.Press(alt);
        tp.keyboard.Press(Key::T);
        Frame();
        tp.keyboard.Release(Key::T);
        Frame();
        Frame();  // T stays up: no further step
        tp.keyboard.Release(alt);
        Frame();
    }
};

TEST_F(ThemeKeysTest, EachReleaseOfTWithAltHeldStepsOnceAndTheLastWrapsToTheFirst) {
    auto& c = AddController({MakeTheme("light", 1), MakeTheme("dark", 2), MakeTheme("sea", 3)});
    Watch(c);
    TapT(Key::LeftAlt);
    TapT(Key::RightAlt);
    TapT(Key::AltGr);  // right Alt on European layouts
    // Three taps over three themes: light to dark, dark to sea, and from sea, the last, back to
    // light.
    EXPECT_EQ(loaded, (std::vector<std::string>{"dark", "sea", "light"}));
    EXPECT_EQ(SavedTheme(), "light");
}

TEST_F(ThemeKeysTest, TWithoutAltOrAltWithoutTDoesNothing) {
    auto& c = AddController({MakeTheme("light", 1), MakeTheme("dark", 2)});
    Watch(c);
    tp.keyboard.Press(Key::T);
    Frame();
    tp.keyboard.Release(Key::T);
    Frame();
    tp.keyboard.Press(Key::LeftAlt);
    for (int i = 0; i < 3; ++i) Frame();
    // Another key released while Alt is down must not count as the release of T.
    tp.keyboard.Press(Key::LeftControl);
    tp.keyboard.Release(Key::LeftControl);
    Frame();
    EXPECT_TRUE(loaded.empty());
}

TEST_F(ThemeKeysTest, WithASingleThemeTheCycleDoesNothing) {
    auto& c = AddController({MakeTheme("light", 1)});
    Watch(c);
    TapT(Key::LeftAlt);
    EXPECT_TRUE(loaded.empty());
}

// The cycle finds its place by the current theme's name and takes the entry after the first match.
// From index 1 that is index 2. From index 2 the name is found at index 1 again, so the step leads
// to index 2, which is already current, and no event is raised. The keys never reach "sea" at
// index 3.
TEST_F(ThemeKeysTest, TwoThemesOfOneNameFindTheEarlierAndTheCycleCannotPassTheLater) {
    auto& c = AddController(
        {MakeTheme("light", 1), MakeTheme("twin", 2), MakeTheme("twin", 3), MakeTheme("sea", 4)});
    c.LoadThemeByName("twin");
    EXPECT_EQ(c.currentTheme(), c.themes()[1].get());
    TapT(Key::LeftAlt);
    // The step takes effect although both names are "twin", so being current is not decided by the
    // name.
    EXPECT_EQ(c.currentTheme(), c.themes()[2].get());
    Watch(c);
    TapT(Key::LeftAlt);  // from the later twin, the cycle starts again at the earlier one
    TapT(Key::LeftAlt);
    EXPECT_EQ(c.currentTheme(), c.themes()[2].get());
    EXPECT_TRUE(loaded.empty());
}

TEST_F(ThemeKeysTest, AMissingThemeInTheCycleWarnsAndKeepsTheCurrentOne) {
    // The null entry is not the first, so creation succeeds and the gap shows when the cycle steps
    // onto it.
    auto& c = AddController({MakeTheme("light", 1), nullptr});
    TapT(Key::LeftAlt);
    EXPECT_EQ(c.GetCurrentThemeName(), "light");
    EXPECT_EQ(Warnings("The theme is null!"), 1);
}

TEST_F(ThemeKeysTest, WithNoCurrentThemeTheCycleStartsAtTheFirst) {
    // An empty saved name leaves the controller without a current theme, which is the starting
    // point this test needs.
    tp.preferences.SetString("theme", "");
    auto& c = AddController({MakeTheme("light", 1), MakeTheme("dark", 2)});
    TapT(Key::LeftAlt);
    EXPECT_EQ(c.GetCurrentThemeName(), "light");
}

TEST_F(ColorThemeControllerTest, ASecondControllerStepsAsideAndLeavesTheFirstInCharge) {
    auto& first = AddController({MakeTheme("light", 1), MakeTheme("dark", 2)}, "First");
    auto& second = AddController({MakeTheme("sea", 3)}, "Second");
    EXPECT_EQ(ColorThemeController::instance(), &first);
    EXPECT_FALSE(second.IsEnabled());
    EXPECT_EQ(second.currentTheme(), nullptr);
    Watch(first);
    // The whole tap falls between two frames and still counts as a step.
    tp.keyboard.Press(Key::LeftAlt);
    tp.keyboard.Press(Key::T);
    tp.keyboard.Release(Key::T);
    Frame();
    EXPECT_EQ(loaded, (std::vector<std::string>{"dark"}));  // one step, not two
    // Destroying the second controller must not clear the registration, which belongs to the
    // first.
    screen->Destroy(*screen->FindByPath("/Second"));
    Frame();
    EXPECT_EQ(ColorThemeController::instance(), &first);
    screen->Destroy(*screen->FindByPath("/First"));
    Frame();
    EXPECT_EQ(ColorThemeController::instance(), nullptr);
}

// Themes configured with the screen as asset files.
class ThemeAssetsTest : public ::testing::Test {
protected:
    ThemeAssetsTest() {
        ColorThemeController::ResetInstance();
        std::filesystem::create_directories(dir / "themes");
        Write("themes/light.json", Theme("light", "#ffffff"));
        Write("themes/dark.json", Theme("dark", "#000000"));
        // Ends before its first value, so it fails in parsing. The file after it parses, but has a
        // color channel of 2 and fails at the field.
        Write("themes/broken.json", "{\"themeName\": ");
        Write("themes/wrong.json", Theme("wrong", "[0, 2, 0]"));
        RegisterAppearanceComponents(tp.registry);
    }
    ~ThemeAssetsTest() override {
        screen.reset();
        ColorThemeController::ResetInstance();
        std::filesystem::remove_all(dir);
    }
    // Gives all nine roles one color. Text starting with # is quoted as a JSON string, while other
    // text such as [0, 2, 0] goes in unchanged as an array. The color must not be empty, because
    // its first character is read.
    static std::string Theme(const std::string& name, const std::string& color) {
        std::string c = color.front() == '#' ? "\"" + color + "\"" : color;
        std::string s = "{\"themeName\": \"" + name + "\"";
        for (const char* f :
             {"windowBackColor", "itemBackColor", "fontColor", "iconColor", "selectionColor",
              "hoverColor", "disabledColor", "warningColor", "selectionFontColor"})
            s += std::string(", \"") + f + "\": " + c;
        return s + "}";
    }
    void Write(const std::string& file, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is written out
        // before a test reads the file.
        std::ofstream(dir / file) << text;
    }
    // Takes the list as raw JSON text. The controller is created inside the load, so it is fetched
    // through the shared instance, which callers check for null before use.
    ColorThemeController* Load(const std::string& themes) {
        std::string json =
            R"({"name": "Root", "components": [{"type": "ColorThemeController", "themes": )" +
            themes + "}]}";
        EXPECT_TRUE(screen->LoadJson(boost::json::parse(json), "screens/test.json"));
        return ColorThemeController::instance();
    }

    // The process id keeps test processes that run side by side out of each other's files. This
    // member has to stay above the platform, which is initialized from it.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tally-themes-" + std::to_string(::getpid()));
    TestPlatform tp{dir};
    std::unique_ptr<Screen> screen = tp.MakeScreen();
};

TEST_F(ThemeAssetsTest, ThemesComeFromTheListedFilesInOrderWithRecordNamesFromTheFiles) {
    auto* c = Load(R"(["themes/light.json", "themes/dark.json"])");
    ASSERT_TRUE(c);
    ASSERT_EQ(c->themes().size(), 2u);
    // The files written by Theme() have no recordName field, so the name comes from the path:
    // "themes/dark.json" gives "dark".
    EXPECT_EQ(c->themes()[1]->recordName, "dark");
    EXPECT_EQ(c->GetCurrentThemeName(), "light");
    EXPECT_TRUE(tp.sink.Lines().empty());
}

TEST_F(ThemeAssetsTest, ABadOrMissingFileIsNamedInAWarningAndASavedChoiceOfItFallsBackToTheFirst) {
    // The rejected file does carry this name, but a theme that fails to read cannot be found by
    // it.
    tp.preferences.SetString("theme", "wrong");
    auto* c = Load(
        R"(["themes/light.json", "themes/broken.json", "themes/wrong.json", "themes/gone.json"])");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetCurrentThemeName(), "light");
    EXPECT_EQ(tp.sink.Count(LogLevel::Warning, "themes/broken.json: not valid JSON"), 1);
    EXPECT_EQ(tp.sink.Count(LogLevel::Warning, "themes/wrong.json: field 'windowBackColor'"), 1);
    EXPECT_EQ(tp.sink.Count(LogLevel::Warning, "themes/gone.json: cannot read"), 1);
}

TEST_F(ThemeAssetsTest, AnUnreadableFirstFileMeansNoTheme) {
    auto* c = Load(R"(["themes/broken.json", "themes/dark.json"])");
    ASSERT_TRUE(c);
    // The unreadable file keeps its place at the head of the list; the good second file does not
    // move up.
    EXPECT_EQ(c->currentTheme(), nullptr);
    EXPECT_EQ(tp.sink.Count(LogLevel::Warning, "ColorThemeController: the theme list"), 1);
}

}  // namespace
}  // namespace tally::test
