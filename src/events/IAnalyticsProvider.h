#pragma once
// A way of recording analytics events. Init() prepares it; SendEvent records one event with
// its parameters (members in the order they were added).
#include <boost/json/object.hpp>
#include <string>

namespace tally {

using AnalyticsPayload = boost::json::object;

class IAnalyticsProvider {
public:
    virtual ~IAnalyticsProvider() = default;
    virtual void Init() = 0;
    virtual void SendEvent(const std::string& key, const AnalyticsPayload& payload) = 0;
};

}  // namespace tally
