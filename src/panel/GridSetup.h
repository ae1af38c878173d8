#pragma once
// GridSetup: keeps a grid layout's cells square and as large as fit `cols` x `rows` cells in
// the rectangle of `gridRect` (the roles of cols and rows swap when the rectangle is wider
// than tall), spaced evenly with the block centred (see GridSizing). It sets the grid when it
// starts and again at every late update, so the grid follows rotation and resizing; writing
// the same values again changes nothing.
//
// Screen fields: "gridRect" (element, default its own), "grid" (element with the GridLayout,
// default its own), "cols", "rows" (at least 1), "spacing" [x, y].
#include "engine/Component.h"
#include "engine/Geometry.h"

namespace tally {

class Element;
class GridLayout;

class GridSetup : public Component {
    TALLY_COMPONENT(GridSetup)
public:
    void Setup();
    // Sets the grid's spacing and padding on the way; returns the cell size.
    Vec2 CalcCellSize();

    Element* gridRect = nullptr;
    GridLayout* grid = nullptr;
    int cols = 3;
    int rows = 4;
    Vec2 spacing{10, 10};

protected:
    void Configure(Fields& fields) override;
    void Start() override { Setup(); }
    void LateUpdate() override { Setup(); }
};

}  // namespace tally
