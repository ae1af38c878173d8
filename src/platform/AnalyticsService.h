#pragma once
// The analytics service: takes one custom event at a time, a name and its parameters (a JSON
// object whose members keep the order in which they were added). What the service does with
// the event is its own business; callers do not act on its answer. UI thread only.
#include <boost/json/object.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace tally {

class IAnalyticsService {
public:
    virtual ~IAnalyticsService() = default;
    // True when the event was accepted.
    virtual bool LogCustomEvent(std::string_view name, const boost::json::object& parameters) = 0;
};

// Remembers every event it is given; sends nothing anywhere.
class RecordingAnalyticsService : public IAnalyticsService {
public:
    struct Record {
        std::string name;
        boost::json::object parameters;
    };
    bool LogCustomEvent(std::string_view name, const boost::json::object& parameters) override;
    std::vector<Record> events;
};

}  // namespace tally
