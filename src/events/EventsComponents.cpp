/*
 * Registers the event components by type; the analytics controller goes in through a factory,
 * because its constructor takes the service pointer.
 */
#include "events/EventsComponents.h"

#include "engine/ComponentRegistry.h"
#include "events/AnalyticsAggregate.h"
#include "events/AnalyticsController.h"
#include "events/EventManager.h"
#include "events/SessionCounter.h"

namespace tally {

void RegisterEventsComponents(ComponentRegistry& registry, IAnalyticsService* analytics) {
    registry.Register<EventManager>();
    // The lambda keeps a raw pointer, so the service must outlive the registry's use of this
    // factory and the controllers it makes.
    registry.Register(std::string(AnalyticsController::kTypeName),
                      [analytics] { return std::make_unique<AnalyticsController>(analytics); });
    registry.Register<AnalyticsAggregate>();
    registry.Register<SessionCounter>();
}

}  // namespace tally
