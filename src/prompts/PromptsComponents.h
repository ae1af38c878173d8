#pragma once
// Adds the popups screen, the popup controller, the information popup, the rating dialog and
// the star widgets to the registry.
namespace tally {

class ComponentRegistry;

void RegisterPromptsComponents(ComponentRegistry& registry);

}  // namespace tally
