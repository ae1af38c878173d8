/*
 * Finds a style in which a text fits its box by measuring candidates through the painter, largest
 * size first. Fit returns the first candidate that passes, and falls back to the floor size marked
 * as cut.
 */
#include "ui/TextFit.h"

#include <algorithm>
#include <cmath>

namespace tally {

namespace {

// No slack across: a painter ends a line with an ellipsis as soon as it is wider than its box.
// One unit down, as a painter counts the lines that fit (the line box rounds).
constexpr float kWidthSlack = 0.f;
constexpr float kHeightSlack = 1.f;

// Derives the number of lines from a measured height. If one line is 16 high and each further line
// adds 18, a height of 52 gives 1 + 36 / 18 = 3.
int LineCount(Painter& painter, const TextStyle& style, float height) {
    TextStyle one = style;
    one.wrap = false;
    float first = painter.MeasureText("Ag", one, 0).y;
    float pitch = painter.MeasureText("Ag\nAg", one, 0).y - first;
    // Guards the division when the painter reports no usable line height.
    if (first <= 0 || pitch <= 0) return 1;
    return 1 + static_cast<int>(std::lround(std::max(0.f, height - first) / pitch));
}

}  // namespace

float TextFit::Floor(const TextStyle& style, const TextFitRule& rule) {
    // Without a minSize, an authored 14 gives 10.5, rounded to 11. The clamp below keeps the floor
    // from exceeding the authored size.
    float floor = rule.minSize > 0 ? rule.minSize : std::round(style.fontSize * 0.75f);
    return std::clamp(floor, 1.f, style.fontSize);
}

bool TextFit::Fits(Painter& painter, std::string_view text, const TextStyle& style, float width,
                   float height) {
    if (text.empty()) return true;
    Vec2 size = painter.MeasureText(text, style, style.wrap ? width : 0);
    return size.x <= width + kWidthSlack && size.y <= height + kHeightSlack;
}

TextFitResult TextFit::Fit(Painter& painter, std::string_view text, const TextStyle& style,
                           const TextFitRule& rule, float width, float height) {
    TextFitResult result{style, false};
    if (Fits(painter, text, style, width, height)) return result;
    if (!rule.enabled) {
        result.cut = true;
        return result;
    }
    float floor = Floor(style, rule);
    TextStyle tried = style;
    // The authored size has already failed, so this starts one below it: 14 with a floor of 11
    // tries 13, 12 and 11.
    for (float size = style.fontSize - 1; size >= floor - 0.01f; size -= 1) {
        tried.fontSize = std::max(size, floor);
        if (Fits(painter, text, tried, width, height)) return {tried, false};
    }
    if (!style.wrap && rule.lines > 1) {
        tried.wrap = true;
        // Wrapping is a new layout, so the search restarts at the authored size.
        for (float size = style.fontSize; size >= floor - 0.01f; size -= 1) {
            tried.fontSize = std::max(size, floor);
            Vec2 laid = painter.MeasureText(text, tried, width);
            if (laid.x <= width + kWidthSlack && laid.y <= height + kHeightSlack &&
                LineCount(painter, tried, laid.y) <= rule.lines)
                return {tried, false};
        }
    }
    result.style.fontSize = floor;
    result.style.wrap = style.wrap || rule.lines > 1;
    result.style.elide = true;
    result.cut = true;
    return result;
}

}  // namespace tally
