#include "screens/ScreensComponents.h"

#include "engine/ComponentRegistry.h"
#include "screens/ConnectPopup.h"
#include "screens/ConnectionIndicator.h"
#include "screens/ErrorPopup.h"
#include "screens/MainUI.h"
#include "screens/OpenUrl.h"
#include "screens/PortNotice.h"
#include "screens/PreferenceToggle.h"
#include "screens/SavedConnectionsList.h"
#include "screens/ScreenSettings.h"
#include "screens/SettingsScreen.h"
#include "screens/StatusPanel.h"

namespace tally {

void RegisterScreensComponents(ComponentRegistry& registry) {
    registry.Register<StatusPanel>();
    registry.Register<ConnectionIndicator>();
    registry.Register<ConnectPopup>();
    registry.Register<ErrorPopup>();
    registry.Register<MainUI>();
    registry.Register<SettingsScreen>();
    registry.Register<OpenUrl>();
    registry.Register<PortNotice>();
    registry.Register<PreferenceToggle>();
    registry.Register<SavedConnectionsList>();
    registry.Register<ScreenSettings>();
}

}  // namespace tally
