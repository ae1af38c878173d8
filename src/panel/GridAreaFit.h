#pragma once
// GridAreaFit: on a screen taller than wide, shortens the grid's area from below to the height
// its block of square cells takes at the area's width, so the grid sits right under what is
// above it instead of floating in the middle of a tall area with a band of nothing above and
// below. The cells keep the size and spacing the grid's own sizing gives them; only the area
// shrinks, and the room it gives up is left at the bottom. Wider than tall, the area stays as
// authored. A rectangle that another component sets (an orientation change) becomes the new
// authored one; one that keeps the vertical part written here and only moves across (the mirror
// of a right-to-left interface) takes its horizontal part into the authored rectangle.
//
// Screen fields: "gridSetup" (the GridSetup that sizes the grid inside this area).
#include "engine/Component.h"
#include "engine/Geometry.h"

namespace tally {

class GridSetup;

class GridAreaFit : public Component {
    TALLY_COMPONENT(GridAreaFit)
public:
    // The height a block of `cols` x `rows` square cells takes at `width` (GridSizing's cells
    // and spacing).
    static float BlockHeight(float width, int cols, int rows, Vec2 spacing);

protected:
    void Configure(Fields& fields) override;
    void LateUpdate() override;

private:
    GridSetup* gridSetup_ = nullptr;
    RectTransform authored_;
    RectTransform written_;
    bool haveAuthored_ = false;
};

}  // namespace tally
