/*
 * Keeps events in memory in call order; each entry owns copies of the name and parameters, so
 * callers may reuse theirs.
 */
#include "platform/AnalyticsService.h"

namespace tally {

bool RecordingAnalyticsService::LogCustomEvent(std::string_view name,
                                               const boost::json::object& parameters) {
    events.push_back({std::string(name), parameters});
    return true;
}

}  // namespace tally
