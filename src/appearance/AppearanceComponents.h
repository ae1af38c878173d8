#pragma once
// Registers the appearance components under their type names for screen assets.
namespace tally {

class ComponentRegistry;
void RegisterAppearanceComponents(ComponentRegistry& registry);

}  // namespace tally
