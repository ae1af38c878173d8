/*
 * Derives night mode from the controller's current theme and mirrors each choice in the
 * preferences. IsOn looks at the theme and not at the saved number.
 */
#include "appearance/NightMode.h"

#include "appearance/ColorThemeController.h"
#include "platform/Preferences.h"

namespace tally {

bool NightMode::IsOn() {
    const ColorThemeController* controller = ColorThemeController::instance();
    const ColorTheme* theme = controller ? controller->currentTheme() : nullptr;
    return theme && theme->recordName == darkThemeName;
}

void NightMode::TrySwitchMode(IPreferences& preferences, bool value) {
    if (ColorThemeController* controller = ColorThemeController::instance())
        controller->LoadThemeByName(value ? darkThemeName : lightThemeName);
    // Saved even when there is no controller to load a theme, so savedValue can then be true while
    // IsOn is false.
    Save(preferences, value);
}

void NightMode::Save(IPreferences& preferences, bool value) {
    preferences.SetInt(prefsKey, value ? 1 : 0);
}

bool NightMode::savedValue(const IPreferences& preferences) {
    return preferences.GetInt(prefsKey, 0) == 1;
}

}  // namespace tally
