#pragma once
// NightMode: an on/off switch over the themes "dark" and "light". It has no state of its own:
// it is on exactly while the current theme is the record stored as "dark", and switching goes
// through the theme controller, which repaints every themed element and saves the theme.
// "night_mode" keeps 1 or 0 after each switch, the same choice the controller saves as "theme".
#include <string_view>

namespace tally {

class IPreferences;

class NightMode {
public:
    static constexpr std::string_view darkThemeName = "dark";
    static constexpr std::string_view lightThemeName = "light";
    static constexpr std::string_view prefsKey = "night_mode";

    // True when the current theme's recordName is "dark"; false with another theme, no theme
    // or no controller.
    static bool IsOn();
    static void SetIsOn(IPreferences& preferences, bool value) {
        TrySwitchMode(preferences, value);
    }
    // Loads "dark" (on) or "light" (off) by name, then saves the mode. A missing theme name
    // loads the controller's first theme.
    static void TrySwitchMode(IPreferences& preferences, bool value);
    static void Save(IPreferences& preferences, bool value);
    // True only when "night_mode" holds exactly 1; absent counts as 0.
    static bool savedValue(const IPreferences& preferences);
};

}  // namespace tally
