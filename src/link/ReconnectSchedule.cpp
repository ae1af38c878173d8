/*
 * Keeps one due time and one wait in the caller's seconds; Begin clears only the due time, so the
 * wait survives for Failed to double.
 */
#include "link/ReconnectSchedule.h"

#include <algorithm>
#include <cmath>

namespace tally {

void ReconnectSchedule::Start(double now) {
    active_ = true;
    delay_ = kFirstDelay;
    dueAt_ = now + delay_;
}

void ReconnectSchedule::Failed(double now) {
    if (!active_) return;
    // After the first 1 s, waits run 2, 4, 8, 16, then 30.
    delay_ = std::min(delay_ * 2, kLongestDelay);
    dueAt_ = now + delay_;
}

void ReconnectSchedule::Stop() {
    active_ = false;
    dueAt_.reset();
    delay_ = kFirstDelay;
}

void ReconnectSchedule::Begin() {
    dueAt_.reset();
}

std::optional<int> ReconnectSchedule::SecondsLeft(double now) const {
    if (!dueAt_) return std::nullopt;
    return static_cast<int>(std::max(0.0, std::ceil(*dueAt_ - now)));
}

}  // namespace tally
