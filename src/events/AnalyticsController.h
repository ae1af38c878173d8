#pragma once
// AnalyticsController: the listener on the event bus that records every delivered event with
// the platform's analytics service, through its one PlatformAnalyticsProvider. Each event goes
// out under its key with the base payload alone (the bus event's own payload is not used):
//   "SessionId"  a UUID made at the first event of the run, kept in memory only
//   "UserId"     the installation's UUID, stored under "user_id" at the first event ever
//                (an empty stored value counts as absent); persisted with the store's next save
//   "Language"   the current locale's name, empty when no locale is loaded
// Logs "Analytics event: <key>" for each. Created (Awake): initializes its provider.
// UI thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "events/IAnalyticsProvider.h"
#include "events/IEventListener.h"

namespace tally {

class IAnalyticsService;

class AnalyticsController : public Component, public IEventListener {
    TALLY_COMPONENT(AnalyticsController)
public:
    // The app passes its analytics service here (see RegisterEventsComponents).
    explicit AnalyticsController(IAnalyticsService* service = nullptr);

    void OnEvent(EventData data) override;
    void Init();
    void SendEvent(const std::string& key, const AnalyticsPayload& payload);
    AnalyticsPayload BuildBasePayload();
    std::string GetSessionId();
    std::string GetUserId();
    static std::string GenerateNewGuid();

    void SetAnalyticsService(IAnalyticsService* service);
    // Where "Language" comes from; by default the localization controller's current locale.
    void SetLanguageSource(std::function<std::string()> source) { language_ = std::move(source); }
    bool Initialized() const { return initialized_; }

    static constexpr const char* kUserIdKey = "user_id";

protected:
    void Awake() override { Init(); }

private:
    std::vector<std::unique_ptr<IAnalyticsProvider>> analyticsProviders_;
    bool initialized_ = false;
    std::string sessionId_;
    std::string userId_;
    std::function<std::string()> language_;
};

}  // namespace tally
