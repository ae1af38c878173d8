#pragma once
// Registers the control panel's components under their type names for screen assets:
// ButtonsPanel, CommandButton and its five kinds, the layout editor's two screens, GridSetup
// and SafeArea.
namespace tally {

class ComponentRegistry;
void RegisterPanelComponents(ComponentRegistry& registry);

}  // namespace tally
