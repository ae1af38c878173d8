#pragma once
// ColorThemeController: the one owner of the color themes. It holds the ordered list of theme
// records, knows which one is current, saves the user's choice under "theme" and announces
// every change through OnThemeLoad. Themed elements read instance() and currentTheme() when
// they are created, so the controller must come before them in the screen's tree.
//
// Creation: a second controller disables itself and takes no part; otherwise the first run
// (no "theme" key at all) loads the list's first theme, a later run the saved name (an unknown
// name loads the first theme; a saved empty name loads nothing).
// Each late update: Alt (left, right or AltGr) held while T is released steps to the next theme.
//
// Screen fields: "themes": ["themes/light.json", ...] (asset files, or theme objects inline).
// A file that cannot be read or is not a whole theme leaves an empty slot in its place.
// UI thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "appearance/ColorTheme.h"
#include "engine/Component.h"
#include "engine/Event.h"

namespace tally {

class ColorThemeController : public Component {
    TALLY_COMPONENT(ColorThemeController)
public:
    static constexpr std::string_view defaultThemeName = "light";
    static constexpr std::string_view prefsKey = "theme";

    using ThemeList = std::vector<std::shared_ptr<const ColorTheme>>;

    // The one controller, or null before it is created and after it is destroyed.
    static ColorThemeController* instance() { return instance_; }
    // Forgets the class-wide controller so tests in one process start clean.
    static void ResetInstance() { instance_ = nullptr; }

    // Raised with the theme just loaded, after currentTheme() has changed and before the
    // choice is saved.
    Event<const ColorTheme&> OnThemeLoad;

    // Null until the first theme loads, never null afterwards.
    const ColorTheme* currentTheme() const { return currentTheme_; }
    // The current theme's name, or "light" while there is none.
    std::string GetCurrentThemeName() const;
    // Loads the first theme named `themeName` (exact match), or the list's first theme when no
    // theme has that name. An empty name does nothing.
    void LoadThemeByName(std::string_view themeName);

    // The configured list; SetThemes replaces it before creation (screens built in code).
    const ThemeList& themes() const { return themes_; }
    void SetThemes(ThemeList themes) { themes_ = std::move(themes); }

protected:
    void Configure(Fields& fields) override;
    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void LoadTheme(const ColorTheme* theme);
    const ColorTheme* FindThemeByName(std::string_view themeName) const;
    int GetThemeIndexByName(std::string_view themeName) const;
    void LoadNextTheme();
    bool IsFirstRun() const;
    std::string LoadThemeChoose() const;

    static inline ColorThemeController* instance_ = nullptr;

    ThemeList themes_;
    const ColorTheme* currentTheme_ = nullptr;
    bool removed_ = false;  // a second controller: it takes no part
};

}  // namespace tally
