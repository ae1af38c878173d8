/*
 * Adds the component types of the screens to the registry it is given, with one Register call per
 * type. Each type named here has its header included above, so a new component takes two edits:
 * its include and its Register line. Nothing is created or wired at this point; the function only
 * passes types on, keeps no state of its own and does not touch the registry after it returns.
 */
#include "screens/ScreensComponents.h"

#include "engine/ComponentRegistry.h"
#include "screens/BitrateGraph.h"
#include "screens/ConnectPopup.h"
#include "screens/ConnectionIndicator.h"
#include "screens/ErrorPopup.h"
#include "screens/FaderTrack.h"
#include "screens/HealthCard.h"
#include "screens/HealthDock.h"
#include "screens/HealthIndicator.h"
#include "screens/MainUI.h"
#include "screens/MixerRow.h"
#include "screens/MixerScreen.h"
#include "screens/OpenUrl.h"
#include "screens/PortNotice.h"
#include "screens/PreferenceToggle.h"
#include "screens/ProgramPreview.h"
#include "screens/SavedConnectionsList.h"
#include "screens/ScreenSettings.h"
#include "screens/SettingsScreen.h"
#include "screens/StatusPanel.h"
#include "screens/StreamHealthMonitor.h"
#include "screens/VolumeFader.h"

namespace tally {

// SessionDialog has no entry because it is only the base of dialogs and carries no TALLY_COMPONENT
// of its own.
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
    registry.Register<StreamHealthMonitor>();
    registry.Register<HealthIndicator>();
    registry.Register<HealthCard>();
    registry.Register<HealthDock>();
    registry.Register<BitrateGraph>();
    registry.Register<MixerScreen>();
    registry.Register<MixerRow>();
    registry.Register<VolumeFader>();
    registry.Register<FaderTrack>();
    registry.Register<ProgramPreview>();
}

}  // namespace tally
