/*
 * Keeps the theme list and the current choice for the whole app. Configure fills the list, Awake
 * claims the class-wide instance and loads the starting theme, and Alt+T steps on from there. The
 * loading paths end in LoadTheme, the one place that changes the current theme, raises the event
 * and saves the name. What it saves is what the next start's Awake reads back.
 */
#include "appearance/ColorThemeController.h"

#include <boost/json.hpp>

#include "engine/AssetLibrary.h"
#include "engine/AssetList.h"
#include "engine/Fields.h"
#include "engine/Screen.h"
#include "platform/Platform.h"

namespace tally {

void ColorThemeController::Configure(Fields& fields) {
    auto themes = ReadAssetList<ColorTheme>(
        fields, "themes", "theme", [this](const boost::json::value& json, std::string_view where) {
            return ColorTheme::FromJson(json, where, GetLog());
        });
    // Without a list from the fields, one given earlier through SetThemes stays.
    if (themes) themes_ = std::move(*themes);
}

void ColorThemeController::Awake() {
    if (instance_ && instance_ != this) {
        // There is no destroying a single component: the duplicate switches itself off, so it
        // gets no late updates and leaves the first controller alone when it goes.
        removed_ = true;
        SetEnabled(false);
        return;
    }
    instance_ = this;
    // An unreadable file leaves a null slot, and the first slot is the fallback for unknown names,
    // so it must hold a theme before any lookup.
    if (themes_.empty() || !themes_.front()) {
        GetLog().Warning(
            "ColorThemeController: the theme list is missing, empty or its first theme is "
            "missing; no theme is loaded");
        return;
    }
    // Loading saves the theme's name, which creates the key, so the next start takes the other
    // branch.
    if (IsFirstRun())
        LoadTheme(themes_.front().get());
    else
        LoadThemeByName(LoadThemeChoose());
}

void ColorThemeController::LateUpdate() {
    if (removed_) return;
    const IKeyboard& keys = GetPlatform().keyboard;
    // On European layouts the right Alt key arrives as AltGr.
    bool alt = keys.IsHeld(Key::LeftAlt) || keys.IsHeld(Key::RightAlt) || keys.IsHeld(Key::AltGr);
    // Acts on the release of T while Alt is still held, so holding the keys down does not run
    // through the themes.
    if (alt && keys.WasReleased(Key::T)) LoadNextTheme();
}

void ColorThemeController::OnDestroy() {
    // Only the controller in charge clears the instance; after ResetInstance() or for a duplicate
    // there is nothing to give up.
    if (removed_ || instance_ != this) return;
    instance_ = nullptr;
    OnThemeLoad.Clear();
}

std::string ColorThemeController::GetCurrentThemeName() const {
    return currentTheme_ ? currentTheme_->themeName : std::string(defaultThemeName);
}

void ColorThemeController::LoadThemeByName(std::string_view themeName) {
    if (themeName.empty()) return;
    LoadTheme(FindThemeByName(themeName));
}

void ColorThemeController::LoadTheme(const ColorTheme* theme) {
    if (!theme) {
        GetLog().Warning("The theme is null!");
        return;
    }
    // Loading the current theme again neither raises the event nor writes the preference.
    if (theme == currentTheme_) return;
    // A bare pointer to a record that themes_ owns, so the list must not be replaced once a theme
    // is loaded.
    currentTheme_ = theme;
    OnThemeLoad.Raise(*theme);
    GetPlatform().preferences.SetString(prefsKey, theme->themeName);
}

// Falls back to the first slot for an unknown name; null comes back when the list is empty or that
// slot is.
const ColorTheme* ColorThemeController::FindThemeByName(std::string_view themeName) const {
    int i = GetThemeIndexByName(themeName);
    if (i >= 0) return themes_[static_cast<std::size_t>(i)].get();
    return themes_.empty() ? nullptr : themes_.front().get();
}

int ColorThemeController::GetThemeIndexByName(std::string_view themeName) const {
    // Skips empty slots; of two themes with the same name the first wins.
    for (std::size_t i = 0; i < themes_.size(); ++i)
        if (themes_[i] && themes_[i]->themeName == themeName) return static_cast<int>(i);
    return -1;
}

void ColorThemeController::LoadNextTheme() {
    if (themes_.empty()) return;
    // With no current theme (a saved empty name) the cycle starts at the first theme.
    int i = currentTheme_ ? GetThemeIndexByName(currentTheme_->themeName) : -1;
    // With three themes, index 2 gives 3, which is past the end and wraps to 0; -1 gives 0 as
    // well. A single theme leads back to itself, and LoadTheme then does nothing.
    std::size_t next =
        static_cast<std::size_t>(i + 1) < themes_.size() ? static_cast<std::size_t>(i + 1) : 0;
    LoadTheme(themes_[next].get());
}

bool ColorThemeController::IsFirstRun() const {
    // Asks for the key and not its value, so a saved empty name still counts as a later run.
    return !GetPlatform().preferences.HasKey(prefsKey);
}

std::string ColorThemeController::LoadThemeChoose() const {
    return GetPlatform().preferences.GetString(prefsKey, defaultThemeName);
}

}  // namespace tally
