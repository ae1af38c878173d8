/*
 * Registers the panel's component types with the registry it is given, in a single function that
 * holds no state of its own.
 */
#include "panel/PanelComponents.h"

#include "engine/ComponentRegistry.h"
#include "panel/ButtonsPanel.h"
#include "panel/CommandButton.h"
#include "panel/CustomizeButtonsScreen.h"
#include "panel/DesktopAudioButton.h"
#include "panel/GridAreaFit.h"
#include "panel/GridSetup.h"
#include "panel/MicButton.h"
#include "panel/PauseRecordButton.h"
#include "panel/RecordButton.h"
#include "panel/ReplayBufferButton.h"
#include "panel/SafeArea.h"
#include "panel/SampleNames.h"
#include "panel/SaveReplayButton.h"
#include "panel/SceneButton.h"
#include "panel/SelectButtonScreen.h"
#include "panel/SourcePickScreen.h"
#include "panel/SourceVisibilityButton.h"
#include "panel/StreamButton.h"
#include "panel/StudioModeButton.h"
#include "panel/TransitionButton.h"
#include "panel/VirtualCamButton.h"

namespace tally {

// OutputButton is left out on purpose of its design: it is a shared base whose constructor needs
// an Output value, so only the concrete StreamButton and RecordButton are registered. A new kind
// of button needs its own line here as well as a template in the panel's list.
void RegisterPanelComponents(ComponentRegistry& registry) {
    registry.Register<ButtonsPanel>();
    registry.Register<GridAreaFit>();
    // Unlike OutputButton, this base is registered itself, because it also serves on its own as
    // the Empty kind.
    registry.Register<CommandButton>();
    registry.Register<StreamButton>();
    registry.Register<RecordButton>();
    registry.Register<DesktopAudioButton>();
    registry.Register<MicButton>();
    registry.Register<SceneButton>();
    registry.Register<PauseRecordButton>();
    registry.Register<ReplayBufferButton>();
    registry.Register<SaveReplayButton>();
    registry.Register<VirtualCamButton>();
    registry.Register<StudioModeButton>();
    registry.Register<TransitionButton>();
    registry.Register<SourceVisibilityButton>();
    registry.Register<CustomizeButtonsScreen>();
    registry.Register<SelectButtonScreen>();
    registry.Register<SourcePickScreen>();
    registry.Register<GridSetup>();
    registry.Register<SafeArea>();
    registry.Register<SampleNames>();
}

}  // namespace tally
