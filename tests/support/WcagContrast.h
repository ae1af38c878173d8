#pragma once
// WCAG 2 contrast of two opaque colours: 1 (the same) to 21 (black on white). Text needs
// 4.5:1, large text and icons 3:1.
#include <algorithm>
#include <cmath>

#include "engine/Geometry.h"

namespace tally::test {

inline double WcagChannel(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

inline double WcagLuminance(Color c) {
    return 0.2126 * WcagChannel(c.r) + 0.7152 * WcagChannel(c.g) + 0.0722 * WcagChannel(c.b);
}

inline double WcagContrast(Color a, Color b) {
    double la = WcagLuminance(a), lb = WcagLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace tally::test
