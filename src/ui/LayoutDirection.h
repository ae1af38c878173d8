#pragma once
// LayoutDirection: whether the interface reads right to left (Arabic, Hebrew, ...). One value
// for the whole app, set by whoever follows the language (TextDirectionFollower) and read by
// the toolkit: texts mirror their horizontal alignment (each line's reading order follows its
// own letters, see Painter::DrawText), and MirrorInRightToLeft flips rows that show a direction.
// Left to right until set; tests that set it reset it. UI thread only.
#include "ui/Painter.h"

namespace tally {

class LayoutDirection {
public:
    static bool RightToLeft() { return rightToLeft_; }
    // Changes the direction; every change counts one revision, so readers that cache a
    // mirrored state can tell they are stale.
    static void SetRightToLeft(bool value);
    static long Revision() { return revision_; }
    static void Reset() { SetRightToLeft(false); }
    // Left and right swapped; the vertical part stays.
    static TextAnchor Mirror(TextAnchor anchor);

private:
    static inline bool rightToLeft_ = false;
    static inline long revision_ = 0;
};

}  // namespace tally
