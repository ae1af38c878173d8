// Anchors of the safe area and of the bands above and below it, y up from the bottom-left.
#include <gtest/gtest.h>

#include "panel/SafeArea.h"

namespace tally {
namespace {

using Anchors = SafeArea::Anchors;

TEST(SafeAreaTest, WholeScreenSafe) {
    SafeArea::Fit fit = SafeArea::Compute(1170, 2532, {0, 0, 1170, 2532});
    EXPECT_EQ(fit.safe, (Anchors{{0, 0}, {1, 1}}));
    EXPECT_EQ(fit.top, (Anchors{{0, 1}, {1, 1}}));
    EXPECT_EQ(fit.bottom, (Anchors{{0, 0}, {1, 0}}));
}

TEST(SafeAreaTest, NotchAtTopHomeBarAtBottomAndSideInsets) {
    // 1000 x 2000 pixels; safe from x 50 to 900, y 100 (home bar) to 1800 (notch).
    SafeArea::Fit fit = SafeArea::Compute(1000, 2000, {50, 100, 900, 1800});
    EXPECT_EQ(fit.safe, (Anchors{{0.05f, 0.05f}, {0.9f, 0.9f}}));
    // The bands start at the screen's left edge and end at the safe area's right edge.
    EXPECT_EQ(fit.top, (Anchors{{0, 0.9f}, {0.9f, 1}}));
    EXPECT_EQ(fit.bottom, (Anchors{{0, 0}, {0.9f, 0.05f}}));
}

}  // namespace
}  // namespace tally
