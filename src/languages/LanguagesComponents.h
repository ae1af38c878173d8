#pragma once
// Registers the languages components under their type names for screen assets.
namespace tally {

class ComponentRegistry;
void RegisterLanguagesComponents(ComponentRegistry& registry);

}  // namespace tally
