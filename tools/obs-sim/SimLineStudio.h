#pragma once
// The studio controls on obs-sim's 5.x line: each request played on the shared state through
// its 4.x twin, answered with the request status and response data OBS Studio 29's server
// gives (604 while the replay buffer or the virtual camera is unavailable, 506 outside studio
// mode, 502 and 503 for the recording's pause, 600 for an unknown scene or scene item), as
// recorded from it with tests/obs5/probe.
#include <boost/json/object.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ObsState.h"

namespace obssim {

// The response's "requestStatus" and "responseData" for a studio-control request; nothing
// when `type` is not one.
std::optional<boost::json::object> RunStudio5(const std::string& type,
                                              const boost::json::object& data, ObsState& state,
                                              Clock::time_point now,
                                              std::vector<std::string>& events);

}  // namespace obssim
