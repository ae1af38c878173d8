#pragma once
// ReconnectSchedule: when to try again after a connection dropped that the user did not end.
// The first try comes 1 s after the drop; each failed try doubles the wait, up to 30 s, and
// the schedule keeps going (OBS that quit comes back when it is started again) until a try
// opens, the user cancels, or a try fails in a way that trying again cannot mend (a refused
// password). Times are the platform clock's seconds.
#include <optional>

namespace tally {

class ReconnectSchedule {
public:
    static constexpr double kFirstDelay = 1;
    static constexpr double kLongestDelay = 30;

    void Start(double now);   // a drop: the first try after kFirstDelay
    void Failed(double now);  // the try failed: the next one after twice the last wait
    void Stop();              // opened, cancelled, or not worth trying again
    void Begin();             // a try starts now (it is no longer due)

    bool Active() const { return active_; }  // scheduled or trying
    bool Trying() const { return active_ && !dueAt_; }
    bool Due(double now) const { return dueAt_ && now >= *dueAt_; }
    std::optional<double> DueAt() const { return dueAt_; }
    // Whole seconds until the next try (rounded up), while one is scheduled.
    std::optional<int> SecondsLeft(double now) const;

private:
    bool active_ = false;
    double delay_ = kFirstDelay;
    std::optional<double> dueAt_;
};

}  // namespace tally
