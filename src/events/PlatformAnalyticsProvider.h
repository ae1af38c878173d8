#pragma once
// Hands each event to the platform's analytics service as one custom event: the key as its
// name, the payload as its parameters. The service's answer is not looked at. Without a
// service (tests, a build that records nothing) events are dropped.
#include "events/IAnalyticsProvider.h"

namespace tally {

class IAnalyticsService;

class PlatformAnalyticsProvider : public IAnalyticsProvider {
public:
    explicit PlatformAnalyticsProvider(IAnalyticsService* service = nullptr) : service_(service) {}

    void Init() override {}
    void SendEvent(const std::string& key, const AnalyticsPayload& payload) override;

    void SetService(IAnalyticsService* service) { service_ = service; }
    IAnalyticsService* Service() const { return service_; }

private:
    IAnalyticsService* service_;
};

}  // namespace tally
