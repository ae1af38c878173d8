// The theme row of the settings: a swatch for every shipped theme, and a tap on one loads it;
// night mode keeps meaning the dark theme (on) and the light one (off).
#include <gtest/gtest.h>

#include "QtTestApp.h"
#include "appearance/ColorThemeController.h"
#include "appearance/NightMode.h"
#include "appearance/ThemeSwatches.h"
#include "ui/Toggle.h"

namespace tally::test {
namespace {

struct ThemeRow {
    ThemeRow() {
        o.app->Preferences().SetInt("info_shown", 1);
        o.app->Preferences().SetInt("rated", 1);
        EXPECT_TRUE(o.app->LoadScreen());
        o.Frames(2);
        o.app->GetScreen().FindByPath("/Connect")->SetActive(false);
        o.app->GetScreen().FindByPath("/Popups")->SetActive(false);  // the first run's popup
        o.app->GetScreen().FindByPath("/Settings")->SetActive(true);
        o.Frames(2);
        swatches = o.app->GetScreen()
                       .FindByPath("/Settings/Safe/Theme/Swatches")
                       ->GetComponent<ThemeSwatches>();
        night = o.app->GetScreen()
                    .FindByPath("/Settings/Safe/NightMode/Switch")
                    ->GetComponent<Toggle>();
    }
    // A tap on the middle of an element, through hit testing.
    void Tap(const Element& e) {
        o.app->Ui().LayoutNow();
        const Rect& r = e.WorldRect();
        o.app->Ui().QueueTap({r.x + r.width / 2, o.app->Ui().ScreenSize().y - r.y - r.height / 2});
        o.Frames(2);
    }
    void TapSwatch(const std::string& theme) {
        const auto& names = swatches->ThemeNames();
        auto at = std::find(names.begin(), names.end(), theme);
        ASSERT_NE(at, names.end()) << theme;
        Tap(*swatches->Swatches()[at - names.begin()]);
    }
    std::string Current() { return ColorThemeController::instance()->GetCurrentThemeName(); }
    OffscreenApp o;
    ThemeSwatches* swatches = nullptr;
    Toggle* night = nullptr;
};

TEST(ThemeRowTest, EveryThemeHasASwatchAndATapLoadsItWhileNightModeKeepsItsMeaning) {
    ThemeRow row;
    ASSERT_TRUE(row.swatches && row.night);
    std::vector<std::string> shipped;
    for (const auto& t : ColorThemeController::instance()->themes())
        shipped.push_back(t->themeName);
    EXPECT_EQ(row.swatches->ThemeNames(), shipped);
    EXPECT_GE(shipped.size(), 4u);

    row.TapSwatch("ocean");
    EXPECT_EQ(row.Current(), "ocean");
    EXPECT_FALSE(row.night->IsOn());
    EXPECT_EQ(row.o.app->Preferences().GetString("theme", ""), "ocean");
    EXPECT_EQ(row.o.app->Preferences().GetInt("night_mode", -1), 0);

    row.TapSwatch("dark");
    EXPECT_EQ(row.Current(), "dark");
    EXPECT_TRUE(row.night->IsOn());
    EXPECT_EQ(row.o.app->Preferences().GetInt("night_mode", -1), 1);

    // The switch still means dark and light, whatever the swatches chose before.
    row.TapSwatch("sand");
    row.Tap(*row.o.app->GetScreen().FindByPath("/Settings/Safe/NightMode/Switch"));
    EXPECT_EQ(row.Current(), "dark");
    row.Tap(*row.o.app->GetScreen().FindByPath("/Settings/Safe/NightMode/Switch"));
    EXPECT_EQ(row.Current(), "light");
    EXPECT_EQ(row.o.app->Preferences().GetInt("night_mode", -1), 0);
    // Only the current theme's swatch carries the check mark.
    for (std::size_t i = 0; i < row.swatches->Swatches().size(); ++i)
        EXPECT_EQ(row.swatches->Swatches()[i]->Find("Dot/Check")->ActiveSelf(),
                  row.swatches->ThemeNames()[i] == "light");
}

}  // namespace
}  // namespace tally::test
