/*
 * Reads the service pointer at each event, so a SetService call takes effect from the next event
 * on.
 */
#include "events/PlatformAnalyticsProvider.h"

#include "platform/AnalyticsService.h"

namespace tally {

void PlatformAnalyticsProvider::SendEvent(const std::string& key, const AnalyticsPayload& payload) {
    if (service_) service_->LogCustomEvent(key, payload);
}

}  // namespace tally
