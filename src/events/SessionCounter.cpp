#include "events/SessionCounter.h"

#include <limits>

#include "engine/Dispatcher.h"
#include "platform/Platform.h"

namespace tally {

void SessionCounter::LoadIfNeeded(const IPreferences& preferences) {
    if (valueLoaded_) return;
    count_ = preferences.GetInt(prefsKey, 0);
    valueLoaded_ = true;
}

int SessionCounter::CurrentSession(const IPreferences& preferences) {
    LoadIfNeeded(preferences);
    return count_;
}

bool SessionCounter::IsFirstRun(const IPreferences& preferences) {
    LoadIfNeeded(preferences);
    return count_ <= 0;
}

void SessionCounter::ResetClassState() {
    count_ = 0;
    valueLoaded_ = false;
}

void SessionCounter::Start() {
    LoadIfNeeded(GetPlatform().preferences);
}

void SessionCounter::LateUpdate() {
    if (!waitForTimestamp_) return;
    const Platform& platform = GetPlatform();
    if (platform.clock.RealtimeSinceStartup() < minSessionDuration) {
        GetDispatcher().WakeAt(minSessionDuration);  // the frame loop wakes for the minute
        return;
    }
    // A count already at the top of the range stays there rather than wrapping negative,
    // which would turn a long-time user back into a first-run one.
    int next = count_ == std::numeric_limits<int>::max() ? count_ : count_ + 1;
    platform.preferences.SetInt(prefsKey, next);
    platform.preferences.Save();
    waitForTimestamp_ = false;
}

}  // namespace tally
