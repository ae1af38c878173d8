/*
 * Tests night mode, which counts as on when the current theme's record name is "dark". A tap
 * travels from the toggle's change event to NightModeToggle.OnToggle, which has the controller
 * load "dark" or "light" and then saves the mode. The toggle ends up showing what was really
 * loaded, so a switch that does not lead to a dark record puts it back to off. Tests add the
 * controller before the settings, because the toggle takes its first state from the current theme.
 */
#include <gtest/gtest.h>

#include "AppearanceTestSupport.h"
#include "appearance/NightMode.h"
#include "appearance/NightModeToggle.h"
#include "appearance/ThemeElement.h"
#include "ui/Text.h"
#include "ui/Toggle.h"

namespace tally::test {
namespace {

class NightModeTest : public AppearanceTest {
protected:
    // The settings toggle as a screen wires it: its change event calls OnToggle.
    void AddSettings() {
        LoadScreen(R"({"name": "Settings", "components": [
            {"type": "Toggle", "onValueChanged": [{"target": ".", "call": "NightModeToggle.OnToggle"}]},
            {"type": "NightModeToggle", "toggle": "."}]})");
        toggle = screen->FindByPath("/Settings")->GetComponent<Toggle>();
        settings = screen->FindByPath("/Settings");
    }
    // What a tap on the toggle does.
    void Tap() { toggle->SetIsOn(!toggle->IsOn()); }
    // Here -1 means that no mode has been saved; a switch stores 0 or 1.
    int SavedMode() const { return tp.preferences.GetInt("night_mode", -1); }

    Toggle* toggle = nullptr;
    Element* settings = nullptr;
};

TEST_F(NightModeTest, IsOnReadsTheRecordNameNotTheThemeName) {
    EXPECT_FALSE(NightMode::IsOn());  // no controller
    // The names are crossed: "dark" is stored as "night" and "ink" is stored as "dark". A check
    // that used the theme name would give the opposite answer for both.
    auto& c = AddController(
        {MakeTheme("light", 1), MakeTheme("dark", 2, "night"), MakeTheme("ink", 3, "dark")});
    EXPECT_FALSE(NightMode::IsOn());
    c.LoadThemeByName("dark");
    EXPECT_FALSE(NightMode::IsOn());
    c.LoadThemeByName("ink");
    EXPECT_TRUE(NightMode::IsOn());
}

TEST_F(NightModeTest, SavedValueIsTrueOnlyForExactlyOne) {
    EXPECT_FALSE(NightMode::savedValue(tp.preferences));
    for (auto [stored, expected] : {std::pair{1, true}, {0, false}, {2, false}, {-1, false}}) {
        tp.preferences.SetInt("night_mode", stored);
        EXPECT_EQ(NightMode::savedValue(tp.preferences), expected) << stored;
    }
    // A text is not converted, so "1" does not count as the number 1.
    tp.preferences.SetString("night_mode", "1");
    EXPECT_FALSE(NightMode::savedValue(tp.preferences));
}

TEST_F(NightModeTest, SwitchingOnFromLightLoadsDarkRepaintsAndSavesBoth) {
    auto& c = AddController({MakeTheme("light", 1), MakeTheme("dark", 2)});
    Element& e = screen->AddRoot("Label");
    auto& text = e.AddComponent<Text>();
    e.AddComponent<ThemeElement>().text = &text;
    screen->StartElement(e);
    AddSettings();
    Watch(c);
    std::string modeWhenThemeLoaded;
    c.OnThemeLoad.Add(
        [&](const ColorTheme&) { modeWhenThemeLoaded = std::to_string(SavedMode()); });
    Tap();
    EXPECT_EQ(loaded, (std::vector<std::string>{"dark"}));
    EXPECT_EQ(modeWhenThemeLoaded, "-1");  // the theme event comes before the mode is saved
    // Red is 2 / 16 in every color of theme 2, so this value can come only from a repaint with the
    // dark theme.
    EXPECT_EQ(text.GetColor(), RoleColor(2, ColorId::Font));
    EXPECT_EQ(tp.preferences.GetString("theme"), "dark");
    EXPECT_EQ(SavedMode(), 1);
    EXPECT_TRUE(toggle->IsOn());

    Tap();
    EXPECT_EQ(c.GetCurrentThemeName(), "light");
    EXPECT_EQ(SavedMode(), 0);
    EXPECT_FALSE(toggle->IsOn());
}

TEST_F(NightModeTest, SwitchingOnWhileDarkIsCurrentRaisesNoThemeEventButSavesTheMode) {
    auto& c = AddController({MakeTheme("dark", 2), MakeTheme("light", 1)});
    Watch(c);
    // Calls the switch directly, without a toggle. The dark theme is first in the list and already
    // current, so loading it again raises nothing, yet the mode is still written.
    NightMode::TrySwitchMode(tp.preferences, true);
    EXPECT_TRUE(loaded.empty());
    EXPECT_EQ(SavedMode(), 1);
}

TEST_F(NightModeTest, AThirdThemeShowsOffAndSwitchingOnLoadsDark) {
    auto& c = AddController({MakeTheme("light", 1), MakeTheme("dark", 2), MakeTheme("sea", 3)});
    c.LoadThemeByName("sea");
    AddSettings();
    EXPECT_FALSE(toggle->IsOn());
    Tap();
    EXPECT_EQ(c.GetCurrentThemeName(), "dark");
    EXPECT_TRUE(toggle->IsOn());
}

TEST_F(NightModeTest, WithoutADarkThemeTheToggleFallsBackToOffAndLoadsLight) {
    auto& c = AddController({MakeTheme("sea", 3), MakeTheme("light", 1)});
    AddSettings();
    Watch(c);
    Tap();  // "dark" is unknown: the first theme loads, the mode is not on, so the toggle goes off
    // The request for "dark" falls back to "sea", which is already current and raises nothing.
    // Turning the toggle off then loads "light", and that is the single event.
    EXPECT_EQ(loaded, (std::vector<std::string>{"light"}));
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_EQ(SavedMode(), 0);
    EXPECT_EQ(tp.preferences.GetString("theme"), "light");
}

TEST_F(NightModeTest, ADarkThemeNotStoredAsDarkAlsoFallsBackToOff) {
    auto& c = AddController({MakeTheme("light", 1), MakeTheme("dark", 2, "midnight")});
    AddSettings();
    // The theme does load by its name, but its record name "midnight" keeps night mode off. The
    // toggle therefore goes back to off, which loads "light" and saves 0.
    Tap();
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_EQ(c.GetCurrentThemeName(), "light");
    EXPECT_EQ(SavedMode(), 0);
}

TEST_F(NightModeTest, ShowingTheSettingsAgainMirrorsTheThemeWithoutChangingIt) {
    auto& c = AddController({MakeTheme("light", 1), MakeTheme("dark", 2), MakeTheme("sea", 3)});
    AddSettings();
    Tap();
    settings->SetActive(false);
    c.LoadThemeByName("sea");  // by other means (the theme keys)
    Watch(c);
    // The toggle was on when it was hidden. Correcting it to off must not act like a tap, because
    // that would load "light" in place of "sea".
    settings->SetActive(true);
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_EQ(c.GetCurrentThemeName(), "sea");
    EXPECT_TRUE(loaded.empty());

    settings->SetActive(false);
    c.LoadThemeByName("dark");
    settings->SetActive(true);
    EXPECT_TRUE(toggle->IsOn());
}

TEST_F(NightModeTest, FirstRunIsOnOnlyWhenTheFirstThemeIsTheDarkOne) {
    AddController({MakeTheme("dark", 2), MakeTheme("light", 1)});
    AddSettings();
    // No mode was ever saved here, so the toggle can only have followed the theme.
    EXPECT_TRUE(toggle->IsOn());
}

}  // namespace
}  // namespace tally::test
