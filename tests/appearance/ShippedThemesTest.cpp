// Checks the themes shipped under assets/themes: every file is a whole theme, night mode finds
// its two themes, and every text the buttons and panels show is readable on its background
// (WCAG 2 contrast of 4.5:1 for text, 3:1 for icons).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "appearance/ColorTheme.h"
#include "engine/AssetLibrary.h"
#include "platform/Log.h"
#include "support/WcagContrast.h"

namespace tally {
namespace {

// The order screens list them in: the first is the theme of the first run.
const std::vector<std::string> kShippedThemes = {"themes/light.json", "themes/dark.json",
                                                 "themes/ocean.json", "themes/sand.json"};

// Reads every listed theme anew for each test. The member order matters: the log writes to the
// sink and the asset library reports to the log, so each has to be built after the one it uses.
class ShippedThemesTest : public ::testing::Test {
protected:
    ShippedThemesTest() {
        for (const auto& file : kShippedThemes) {
            const auto* json = assets.Json(file);
            // A file that is missing or rejected leaves a null in its place, so the indexes of
            // themes and kShippedThemes keep matching.
            themes.push_back(json ? ColorTheme::FromJson(*json, file, log) : nullptr);
        }
    }
    MemoryLogSink sink;
    Log log{sink};
    AssetLibrary assets{TALLY_ASSET_DIR, log};
    std::vector<std::shared_ptr<const ColorTheme>> themes;
};

TEST_F(ShippedThemesTest, EveryThemeFileIsListedAndReadsWhole) {
    std::vector<std::string> onDisk;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(TALLY_ASSET_DIR) / "themes"))
        if (entry.path().extension() == ".json")
            onDisk.push_back("themes/" + entry.path().filename().string());
    std::vector<std::string> listed = kShippedThemes;
    // A directory is walked in no particular order and the list is in display order, so both are
    // sorted first. The comparison then fails for a file that is not listed as well as for a
    // listed file that does not exist.
    std::sort(onDisk.begin(), onDisk.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(onDisk, listed);
    EXPECT_GE(themes.size(), 4u);
    for (const auto& t : themes) EXPECT_TRUE(t);
    // The files were read in the constructor, so this covers warnings from loading them too.
    EXPECT_TRUE(sink.Lines().empty());
}

TEST_F(ShippedThemesTest, TheFirstIsLightAndNightModeFindsDarkByItsRecordName) {
    ASSERT_TRUE(themes[0]);
    EXPECT_EQ(themes[0]->themeName, "light");
    int dark = 0;
    std::vector<std::string> names;
    for (const auto& t : themes) {
        if (!t) continue;
        names.push_back(t->themeName);
        // Both names have to sit on one theme: switching on loads by the theme name, and the check
        // for night mode reads the record name.
        if (t->themeName == "dark" && t->recordName == "dark") ++dark;
    }
    EXPECT_EQ(dark, 1);
    // Sorting brings equal names together, since adjacent_find compares neighbors only. A repeated
    // name would hide the later theme from lookup and stop the key cycle there.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "theme names repeat";
}

TEST_F(ShippedThemesTest, TextAndIconsAreReadableOnTheBackgroundsTheyAreShownOn) {
    // Member pointers pick the two colors, so one table serves every theme.
    struct Pair {
        const char* what;
        Color ColorTheme::*foreground;
        Color ColorTheme::*background;
        double minimum;
    };
    const Pair pairs[] = {
        {"text on a card", &ColorTheme::fontColor, &ColorTheme::itemBackColor, 4.5},
        {"text on the window", &ColorTheme::fontColor, &ColorTheme::windowBackColor, 4.5},
        {"text on a pressed button", &ColorTheme::fontColor, &ColorTheme::hoverColor, 4.5},
        {"idle button title", &ColorTheme::disabledColor, &ColorTheme::itemBackColor, 4.5},
        {"secondary text on the window", &ColorTheme::disabledColor, &ColorTheme::windowBackColor,
         4.5},
        {"current scene title", &ColorTheme::selectionFontColor, &ColorTheme::selectionColor, 4.5},
        {"current scene title and icon in the item color", &ColorTheme::itemBackColor,
         &ColorTheme::selectionColor, 4.5},
        {"live timecode on a button", &ColorTheme::warningColor, &ColorTheme::itemBackColor, 4.5},
        {"icon on a card", &ColorTheme::iconColor, &ColorTheme::itemBackColor, 3.0},
        {"selection on a card", &ColorTheme::selectionColor, &ColorTheme::itemBackColor, 3.0},
    };
    for (const auto& t : themes) {
        // A theme that failed to load is reported by the first test and would only crash this one.
        if (!t) continue;
        for (const auto& p : pairs) {
            double ratio = test::WcagContrast((*t).*p.foreground, (*t).*p.background);
            // A ratio equal to the minimum passes. A failed expectation does not end the loop, so
            // one run names every pair that is too weak, in all themes.
            EXPECT_GE(ratio, p.minimum) << t->themeName << ": " << p.what;
        }
    }
}

}  // namespace
}  // namespace tally
