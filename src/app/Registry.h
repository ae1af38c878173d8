#pragma once
// The one place where every subsystem's components join the registry the screens are built
// with. A subsystem adds its Register...Components call in Registry.cpp.
namespace tally {

class ComponentRegistry;
class IAnalyticsService;

// `analytics`: where the analytics controller sends events (none: nowhere).
void RegisterAllComponents(ComponentRegistry& registry, IAnalyticsService* analytics = nullptr);

}  // namespace tally
