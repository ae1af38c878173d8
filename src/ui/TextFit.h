#pragma once
// TextFit: how a text that is too long for its rectangle still reads whole. A template asks for
// it on a Text ("fit"); the rule then tries, in this order: the authored size on one line (or
// wrapped, when the text wraps anyway), smaller sizes down to a floor, wrapping onto up to
// `lines` lines from the authored size down to the floor, and only then the floor size with an
// ellipsis. Every step measures through the painter, so the answer is the one the backend's
// fonts give; nothing here knows a font.
#include <string_view>

#include "ui/Painter.h"

namespace tally {

struct TextFitRule {
    bool enabled = false;
    float minSize = 0;  // the floor; 0 takes three quarters of the authored size
    int lines = 2;      // lines a one-line text may wrap onto before it is cut
};

struct TextFitResult {
    TextStyle style;   // the style to draw with
    bool cut = false;  // even so the text does not fit: the painter ends it with an ellipsis
};

class TextFit {
public:
    // The style `text` is drawn with in a box of `width` x `height` under `rule`. Without a rule
    // the style stays as it is and `cut` says whether the painter has to elide.
    static TextFitResult Fit(Painter& painter, std::string_view text, const TextStyle& style,
                             const TextFitRule& rule, float width, float height);
    // Whether `text` with `style` (wrapping at `width` when the style wraps) fits the box.
    static bool Fits(Painter& painter, std::string_view text, const TextStyle& style, float width,
                     float height);
    static float Floor(const TextStyle& style, const TextFitRule& rule);
};

}  // namespace tally
