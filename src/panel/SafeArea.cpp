/*
 * Converts the device's safe rectangle from pixels to anchor fractions once, at start, and writes
 * them to three authored lists of elements. Compute does only the arithmetic; Start reads the
 * display, checks its size and applies the result.
 */
#include "panel/SafeArea.h"

#include <string>

#include "engine/Element.h"
#include "engine/Fields.h"
#include "platform/Platform.h"

namespace tally {

// Divides by both sizes, so neither may be zero. For 1000 x 2000 pixels and a safe area from (0,
// 100) to (1000, 1900), safe spans y 0.05 to 0.95, top 0.95 to 1 and bottom 0 to 0.05.
SafeArea::Fit SafeArea::Compute(int width, int height, const PixelRect& s) {
    const float Ws = static_cast<float>(width);
    const float Hs = static_cast<float>(height);
    Fit fit;
    fit.safe = {{s.xMin / Ws, s.yMin / Hs}, {s.xMax / Ws, s.yMax / Hs}};
    fit.top = {{0, s.yMax / Hs}, {s.xMax / Ws, 1}};
    fit.bottom = {{0, 0}, {s.xMax / Ws, s.yMin / Hs}};
    return fit;
}

void SafeArea::Configure(Fields& fields) {
    safeAreaRects = fields.ElementList("safeAreaRects");
    topRects = fields.ElementList("topRects");
    bottomRects = fields.ElementList("bottomRects");
}

void SafeArea::Start() {
    const IDisplay& display = GetPlatform().display;
    const int width = display.Width();
    const int height = display.Height();
    if (width <= 0 || height <= 0) {
        // A screen with no size has no fractions to give; the authored anchors stay.
        GetLog().Warning("SafeArea: the display reports a size of " + std::to_string(width) +
                         " x " + std::to_string(height) + "; anchors left as authored");
        return;
    }
    const Fit fit = Compute(width, height, display.SafeArea());
    auto apply = [](const std::vector<Element*>& list, const Anchors& anchors) {
        for (Element* e : list) {
            if (!e) continue;
            // Changes a copy of the transform, so what is not an anchor goes back as it was.
            RectTransform t = e->Transform();
            t.anchorMin = anchors.min;
            t.anchorMax = anchors.max;
            e->SetTransform(t);
        }
    };
    apply(safeAreaRects, fit.safe);
    apply(topRects, fit.top);
    apply(bottomRects, fit.bottom);
}

}  // namespace tally
