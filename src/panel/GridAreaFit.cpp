#include "panel/GridAreaFit.h"

#include "engine/Element.h"
#include "engine/Fields.h"
#include "panel/GridSetup.h"
#include "panel/GridSizing.h"

namespace tally {

float GridAreaFit::BlockHeight(float width, int cols, int rows, Vec2 spacing) {
    // An area as tall as can be: the width decides the cell, and the spacing is the width's.
    const float tall = 1e6f;
    GridSizing s = GridSizing::Compute(width, tall, cols, rows, spacing);
    if (!(s.cellSize.y > 0)) return 0;
    return s.cellSize.y * static_cast<float>(rows) + s.spacing.y * static_cast<float>(rows - 1);
}

void GridAreaFit::Configure(Fields& fields) {
    gridSetup_ = fields.Ref<GridSetup>("gridSetup");
}

void GridAreaFit::LateUpdate() {
    Element& self = GetElement();
    if (!gridSetup_ || !self.Parent()) return;
    if (!haveAuthored_) {
        authored_ = self.Transform();
        haveAuthored_ = true;
    } else if (!(self.Transform() == written_)) {
        // Moved only across (mirrored for a right-to-left interface): the authored height stays,
        // not the one shortened for the last size.
        const RectTransform now = self.Transform();
        using Axis = RectTransform::Axis;
        authored_ = RectTransform::SameAlong(Axis::Vertical, now, written_)
                        ? authored_.WithAlong(Axis::Horizontal, now)
                        : now;
    }
    RectTransform fit = authored_;
    Rect area = authored_.Place(self.Parent()->WorldRect());
    if (area.height > area.width && area.width > 0) {
        // Counts swap only when wider than tall, so here `cols` lie across.
        float block =
            BlockHeight(area.width, gridSetup_->cols, gridSetup_->rows, gridSetup_->spacing);
        // A unit of slack, so rounding cannot make the height decide the cell.
        float spare = area.height - (block + 1);
        if (block > 0 && spare > 0) fit.offsetMin.y += spare;
    }
    written_ = fit;
    if (!(self.Transform() == fit)) self.SetTransform(fit);
}

}  // namespace tally
