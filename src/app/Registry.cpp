/*
 * Passes one registry through the subsystems' register functions in turn, so that screens can be
 * built from their components. Most calls need just the registry; the events components also get
 * the analytics service, and the diagnostics components the network services.
 */
#include "app/Registry.h"

#include "appearance/AppearanceComponents.h"
#include "engine/ComponentRegistry.h"
#include "events/EventsComponents.h"
#include "languages/LanguagesComponents.h"
#include "link/LinkComponents.h"
#include "link/diagnostics/DiagnosticsComponents.h"
#include "panel/PanelComponents.h"
#include "prompts/PromptsComponents.h"
#include "screens/ScreensComponents.h"
#include "ui/UiSystem.h"

namespace tally {

void RegisterAllComponents(ComponentRegistry& registry, IAnalyticsService* analytics,
                           NetworkServices network) {
    RegisterUiComponents(registry);
    RegisterAppearanceComponents(registry);
    RegisterLanguagesComponents(registry);
    RegisterLinkComponents(registry);
    RegisterScreensComponents(registry);
    RegisterPanelComponents(registry);
    RegisterEventsComponents(registry, analytics);
    RegisterPromptsComponents(registry);
    // `network` is this function's own copy and is not used again, so it can be moved on.
    RegisterDiagnosticsComponents(registry, std::move(network));
}

}  // namespace tally
