#include "panel/GridSizing.h"

#include <cmath>
#include <limits>

namespace tally {

namespace {

// The smaller of two values exactly as the sizing rule takes it: `a` only when a < b, so a
// NaN on the left gives `b`.
float SmallerOf(float a, float b) {
    return a < b ? a : b;
}

// Drops the fraction toward zero; a value that is not finite (a degenerate rectangle) is 0.
int Truncate(float v) {
    if (!std::isfinite(v)) return 0;
    if (v >= static_cast<float>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= static_cast<float>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace

GridSizing GridSizing::Compute(float W, float H, int cols, int rows, Vec2 spacing) {
    const bool wide = W > H;
    const int nx = wide ? rows : cols;
    const int ny = wide ? cols : rows;
    const float Nx = static_cast<float>(nx);
    const float Ny = static_cast<float>(ny);

    const float Cx = (W - spacing.x * (Nx - 1)) / Nx;
    const float Cy = (H - spacing.y * (Ny - 1)) / Ny;
    const float S = SmallerOf(Cx, Cy);

    GridSizing out;
    out.cellSize = {S, S};
    // Along an axis with one cell the spacing is never used between cells.
    if (nx > 1 && ny > 1) {
        const float Sx = (W - S * Nx) / (Nx - 1);
        const float Sy = (H - S * Ny) / (Ny - 1);
        const float G = SmallerOf(Sx, Sy);
        out.spacing = {G, G};
    } else if (nx > 1) {
        const float G = (W - S * Nx) / (Nx - 1);
        out.spacing = {G, spacing.y};
    } else if (ny > 1) {
        const float G = (H - S * Ny) / (Ny - 1);
        out.spacing = {spacing.x, G};
    } else {
        out.spacing = spacing;
    }
    const float Px = (W - S * Nx - out.spacing.x * (Nx - 1)) * 0.5f;
    const float Py = (H - S * Ny - out.spacing.y * (Ny - 1)) * 0.5f;
    out.padding.left = out.padding.right = Truncate(Px);
    out.padding.top = out.padding.bottom = Truncate(Py);
    return out;
}

}  // namespace tally
