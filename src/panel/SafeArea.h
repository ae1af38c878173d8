#pragma once
// SafeArea: once, when its screen starts, stretches chosen areas to the part of the screen the
// device reports as safe (clear of notches and rounded corners) and fits top and bottom bands
// into the strips above and below it. Anchors count from the bottom-left corner with y up, as
// the device reports the safe area; offsets are left as authored. Later changes of orientation
// are not followed.
//
// Screen fields: "safeAreaRects", "topRects", "bottomRects": lists of element paths.
#include <vector>

#include "engine/Component.h"
#include "engine/Geometry.h"
#include "platform/Display.h"

namespace tally {

class SafeArea : public Component {
    TALLY_COMPONENT(SafeArea)
public:
    struct Anchors {
        Vec2 min, max;
        friend bool operator==(const Anchors&, const Anchors&) = default;
    };
    struct Fit {
        Anchors safe;    // (xMin/Ws, yMin/Hs) to (xMax/Ws, yMax/Hs)
        Anchors top;     // (0, yMax/Hs) to (xMax/Ws, 1)
        Anchors bottom;  // (0, 0) to (xMax/Ws, yMin/Hs)
    };
    // The anchors for a screen of `width` x `height` pixels and its safe area, in 32-bit floats.
    static Fit Compute(int width, int height, const PixelRect& safeArea);

    std::vector<Element*> safeAreaRects;
    std::vector<Element*> topRects;
    std::vector<Element*> bottomRects;

protected:
    void Configure(Fields& fields) override;
    void Start() override;
};

}  // namespace tally
