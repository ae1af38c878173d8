#pragma once
namespace tally {

class ComponentRegistry;
// StatusPanel, ConnectionIndicator, ConnectPopup, ErrorPopup, MainUI, SettingsScreen, OpenUrl,
// ScreenSettings.
void RegisterScreensComponents(ComponentRegistry& registry);

}  // namespace tally
