#pragma once
// Adds the event bus, the analytics controller and aggregate and the session counter to the
// registry. The analytics controllers the registry makes record with `analytics` (the app's
// FileAnalyticsService); with none, events are delivered and logged but recorded nowhere.
namespace tally {

class ComponentRegistry;
class IAnalyticsService;

void RegisterEventsComponents(ComponentRegistry& registry, IAnalyticsService* analytics = nullptr);

}  // namespace tally
