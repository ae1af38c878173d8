/*
 * Keeps the app-wide reading direction with its change count, and mirrors an anchor by column:
 * index 3 (row 1, column 0) becomes 5.
 */
#include "ui/LayoutDirection.h"

namespace tally {

void LayoutDirection::SetRightToLeft(bool value) {
    if (rightToLeft_ == value) return;
    rightToLeft_ = value;
    ++revision_;
}

TextAnchor LayoutDirection::Mirror(TextAnchor anchor) {
    int column = static_cast<int>(anchor) % 3;
    int row = static_cast<int>(anchor) / 3;
    return static_cast<TextAnchor>(row * 3 + (2 - column));
}

}  // namespace tally
