#pragma once
// GridSizing: the arithmetic that fits a grid of square cells into a rectangle, in 32-bit
// floats. Kept apart from the component so the numbers can be checked without a screen.
//
// For a W x H rectangle (counts swap when W > H strictly: `rows` across, `cols` down):
//   Cx = (W - spacing.x (Nx - 1)) / Nx,  Cy = (H - spacing.y (Ny - 1)) / Ny
//   S  = Cx if Cx < Cy else Cy                       (the cell is S x S)
//   Sx = (W - S Nx) / (Nx - 1),  Sy = (H - S Ny) / (Ny - 1),  G = Sx if Sx < Sy else Sy
//   Px = (W - S Nx - G (Nx - 1)) / 2,  Py likewise, each truncated toward zero
// An axis with a single cell has no spacing to share out: it keeps the configured spacing
// (so nothing divides by zero and no NaN reaches the grid), the other axis keeps its own
// result, and the single cell is centred by the padding.
#include "engine/Geometry.h"
#include "ui/GridLayout.h"

namespace tally {

struct GridSizing {
    Vec2 cellSize;  // S x S
    Vec2 spacing;   // G in both directions (an axis with a single cell: the configured one)
    Padding padding;

    static GridSizing Compute(float width, float height, int cols, int rows, Vec2 spacing);
};

}  // namespace tally
