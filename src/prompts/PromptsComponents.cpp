/*
 * Registers the popup and star component types with the registry passed in, one template call per
 * type, so each class's header is included here. It keeps no state, and adding another component
 * to this group takes both an include and a Register call.
 */
#include "prompts/PromptsComponents.h"

#include "engine/ComponentRegistry.h"
#include "prompts/InfoPopupDialog.h"
#include "prompts/MarketingPopupsController.h"
#include "prompts/PopupDialog.h"
#include "prompts/PopupsScreen.h"
#include "prompts/RateButton.h"
#include "prompts/RatePopupDialog.h"
#include "prompts/StarsMultiToggle.h"
#include "prompts/StarsScale.h"
#include "prompts/ThemedStars.h"
#include "prompts/ToggleButton.h"

namespace tally {

void RegisterPromptsComponents(ComponentRegistry& registry) {
    registry.Register<PopupsScreen>();
    registry.Register<PopupDialog>();
    registry.Register<InfoPopupDialog>();
    registry.Register<MarketingPopupsController>();
    registry.Register<RatePopupDialog>();
    registry.Register<RateButton>();
    registry.Register<StarsMultiToggle>();
    registry.Register<ToggleButton>();
    registry.Register<StarsScale>();
    registry.Register<ThemedStars>();
}

}  // namespace tally
