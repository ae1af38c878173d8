/*
 * Sizes a grid layout from the current rectangle of an element, leaving the arithmetic to
 * GridSizing and writing its spacing, padding and cell size to the grid.
 */
#include "panel/GridSetup.h"

#include "engine/Element.h"
#include "engine/Fields.h"
#include "panel/GridSizing.h"
#include "ui/GridLayout.h"

namespace tally {

void GridSetup::Configure(Fields& fields) {
    gridRect = fields.Has("gridRect") ? fields.ElementRef("gridRect") : &GetElement();
    grid = fields.Has("grid") ? fields.Ref<GridLayout>("grid")
                              : GetElement().GetComponent<GridLayout>();
    if (!grid) fields.Warn("grid", "no GridLayout to size");
    cols = fields.Int("cols", cols);
    rows = fields.Int("rows", rows);
    // The sizing divides by both counts, so they are raised to at least 1 here.
    if (cols < 1) {
        fields.Warn("cols", "must be at least 1");
        cols = 1;
    }
    if (rows < 1) {
        fields.Warn("rows", "must be at least 1");
        rows = 1;
    }
    spacing = fields.Vector("spacing", spacing);
}

void GridSetup::Setup() {
    if (!grid || !gridRect) return;
    grid->SetCellSize(CalcCellSize());
}

Vec2 GridSetup::CalcCellSize() {
    const Rect& r = gridRect->WorldRect();
    // For 320 x 450 with 3 columns, 4 rows and spacing 10, the width allows cells of 100 and the
    // height 105, so cells are 100 and the spare height becomes 10 of padding above and below.
    const GridSizing sizing = GridSizing::Compute(r.width, r.height, cols, rows, spacing);
    grid->SetSpacing(sizing.spacing);
    grid->SetPadding(sizing.padding);
    return sizing.cellSize;
}

}  // namespace tally
