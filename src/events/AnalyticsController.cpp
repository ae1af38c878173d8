/*
 * Turns each bus event into provider calls: OnEvent logs the key, builds the base payload and
 * gives both to SendEvent, which passes them to the providers. The session and user ids are made
 * lazily, by the first payload that needs them, and are served from members after that.
 */
#include "events/AnalyticsController.h"

#include "events/CurrentLanguage.h"
#include "events/PlatformAnalyticsProvider.h"
#include "platform/Platform.h"

namespace tally {

AnalyticsController::AnalyticsController(IAnalyticsService* service)
    : language_(CurrentLanguageName) {
    analyticsProviders_.push_back(std::make_unique<PlatformAnalyticsProvider>(service));
}

void AnalyticsController::SetAnalyticsService(IAnalyticsService* service) {
    // The constructor puts a PlatformAnalyticsProvider first and nothing here adds or reorders
    // providers, so the static downcast holds; another type at the front would make it undefined
    // behavior.
    static_cast<PlatformAnalyticsProvider&>(*analyticsProviders_.front()).SetService(service);
}

void AnalyticsController::Init() {
    for (auto& provider : analyticsProviders_) provider->Init();
    initialized_ = true;
}

void AnalyticsController::OnEvent(EventData data) {
    GetLog().Info("Analytics event: " + data.Key);
    SendEvent(data.Key, BuildBasePayload());
}

void AnalyticsController::SendEvent(const std::string& key, const AnalyticsPayload& payload) {
    // SendEvent is public and may be called before Awake; the providers are then initialized here,
    // and Awake initializes them again.
    if (!initialized_) Init();
    for (auto& provider : analyticsProviders_) provider->SendEvent(key, payload);
}

AnalyticsPayload AnalyticsController::BuildBasePayload() {
    AnalyticsPayload payload;
    payload["SessionId"] = GetSessionId();
    payload["UserId"] = GetUserId();
    payload["Language"] = language_ ? language_() : std::string();
    return payload;
}

std::string AnalyticsController::GetSessionId() {
    if (sessionId_.empty()) sessionId_ = GenerateNewGuid();
    return sessionId_;
}

std::string AnalyticsController::GetUserId() {
    IPreferences& prefs = GetPlatform().preferences;
    if (userId_.empty()) userId_ = prefs.GetString(kUserIdKey, "");
    if (userId_.empty()) {
        userId_ = GenerateNewGuid();
        prefs.SetString(kUserIdKey, userId_);
    }
    return userId_;
}

std::string AnalyticsController::GenerateNewGuid() {
    return NewUuidV4Text();
}

}  // namespace tally
