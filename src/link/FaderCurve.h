#pragma once
// FaderCurve: OBS's own volume fader curve (its logarithmic fader), so a fader here stands
// where OBS's mixer shows the same volume. Position 1 is 0 dB (the top), 0 is minus infinity
// (the bottom); -96 dB and below sit at 0. Volumes go to OBS as multipliers.
#include <cmath>
#include <limits>

namespace tally::fader_curve {

inline constexpr float kRangeDb = 96.0f;
inline constexpr float kOffsetDb = 6.0f;

inline float PositionToDb(float position) {
    if (!(position > 0.0f)) return -std::numeric_limits<float>::infinity();
    if (position >= 1.0f) return 0.0f;
    return -(kRangeDb + kOffsetDb) * std::pow((kRangeDb + kOffsetDb) / kOffsetDb, -position) +
           kOffsetDb;
}

inline float DbToPosition(float db) {
    if (db >= 0.0f) return 1.0f;
    if (!(db > -kRangeDb)) return 0.0f;  // also NaN
    const float offsetValue = -std::log10(kOffsetDb);
    const float rangeValue = -std::log10(kRangeDb + kOffsetDb);
    return (-std::log10(-db + kOffsetDb) - rangeValue) / (offsetValue - rangeValue);
}

inline float MulToDb(float mul) {
    return mul > 0.0f ? 20.0f * std::log10(mul) : -std::numeric_limits<float>::infinity();
}
inline float DbToMul(float db) {
    return std::isfinite(db) ? std::pow(10.0f, db / 20.0f) : 0.0f;
}

}  // namespace tally::fader_curve
