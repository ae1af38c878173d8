#pragma once
// SessionCounter: counts, under "SessionsCount", the earlier runs of the app that lasted at
// least a minute. The count read during a run is the one stored when the run began: it is
// loaded once (by the first of Start, CurrentSession or IsFirstRun) and never raised in the
// run. At the first late update a minute or more after the app started (the platform's
// real-time clock), the component stores count + 1 and asks the store to save at once, so the
// run counts even if the app is killed a second later; it does so once per component.
// The count is class-wide so that the popup controller can read it before any counter has
// started; ResetClassState() forgets it (tests, a new run in the same process). UI thread only.
#include <string_view>

#include "engine/Component.h"

namespace tally {

class IPreferences;

class SessionCounter : public Component {
    TALLY_COMPONENT(SessionCounter)
public:
    static constexpr std::string_view prefsKey = "SessionsCount";
    static constexpr float minSessionDuration = 60.0f;

    static void LoadIfNeeded(const IPreferences& preferences);
    // The stored count of earlier counted runs, as loaded at the first read of this run.
    static int CurrentSession(const IPreferences& preferences);
    // A stored count of 0 or less (or none at all).
    static bool IsFirstRun(const IPreferences& preferences);
    static void ResetClassState();

    bool WaitingForTimestamp() const { return waitForTimestamp_; }

protected:
    void Start() override;
    void LateUpdate() override;

private:
    static inline int count_ = 0;
    static inline bool valueLoaded_ = false;
    bool waitForTimestamp_ = true;
};

}  // namespace tally
