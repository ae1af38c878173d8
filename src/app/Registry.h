#pragma once
// The one place where every subsystem's components join the registry the screens are built
// with. A subsystem adds its Register...Components call in Registry.cpp.
namespace tally {

class ComponentRegistry;

void RegisterAllComponents(ComponentRegistry& registry);

}  // namespace tally
