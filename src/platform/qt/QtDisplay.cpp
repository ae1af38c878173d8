/*
 * Reports a changed target frame rate to its listener as the rate actually used: a target of 500
 * gives 240, 0 gives 60.
 */
#include "platform/qt/QtDisplay.h"

#include <algorithm>

namespace tally {

void QtDisplay::SetTargetFrameRate(int framesPerSecond) {
    if (targetFrameRate_ == framesPerSecond) return;
    targetFrameRate_ = framesPerSecond;
    if (onFrameRateChanged) onFrameRateChanged(EffectiveFrameRate());
}

int QtDisplay::EffectiveFrameRate() const {
    return targetFrameRate_ > 0 ? std::min(targetFrameRate_, 240) : kDefaultFrameRate;
}

}  // namespace tally
