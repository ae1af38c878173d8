#pragma once
// The studio controls on obs-sim's 5.x line: each request played on the shared state through
// its 4.x twin, answered with the request status and response data OBS Studio 29's server
// gives (604 while the replay buffer or the virtual camera is unavailable, 506 outside studio
// mode, 502 and 503 for the recording's pause, 600 for an unknown scene or scene item), as
// recorded from it with tests/obs5/probe.
#include <boost/json/object.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ObsState.h"

namespace obssim {

// The response's "requestStatus" and "responseData" for a studio-control request; nothing
// when `type` is not one. The 4.x events of the change go to `events` (sent before the
// response) or, where OBS 29 reports the change only after answering (a preview scene, a scene
// item, a saved replay), to `eventsAfter`.
std::optional<boost::json::object> RunStudio5(const std::string& type,
                                              const boost::json::object& data, ObsState& state,
                                              Clock::time_point now,
                                              std::vector<std::string>& events,
                                              std::vector<std::string>& eventsAfter);

// The 5.x form of a studio-control event (4.x form in `event4`) with its subscription
// category, as OBS 29 sends it; nothing for any other event.
std::optional<std::pair<std::int64_t, boost::json::object>> StudioEvent5(
    const boost::json::object& event4);

// Whether an event of the shared state exists in 5.x only (the 4.x protocol drops it).
bool Only5(const std::string& event4);

}  // namespace obssim
