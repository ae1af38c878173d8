/*
 * Lays out children as a grid: Arrange turns a rectangle into a column and row count, aligns the
 * whole block in the padded space, then gives each active child the cell that its index selects.
 * The setters only store a changed value and invalidate the screen, so moved cells appear once
 * Arrange runs again. Configure writes the same fields straight from the asset, and a malformed
 * padding or an unknown corner or axis name leaves the value as it was.
 */
#include "ui/GridLayout.h"

#include <algorithm>
#include <boost/json.hpp>
#include <climits>
#include <cmath>

#include "engine/Fields.h"
#include "engine/Screen.h"
#include "ui/FieldReaders.h"
#include "ui/LayoutDirection.h"

namespace tally {

namespace {

// How many cells of `cell` with `spacing` fit in `available`; at least one. Non-finite
// input (NaN, infinities) counts as one cell, and a cell that takes no room counts as
// unlimited.
int CellsThatFit(float available, float cell, float spacing) {
    float step = cell + spacing;
    if (!std::isfinite(step) || !std::isfinite(available)) return 1;
    if (step <= 0) return INT_MAX;
    // A row of n cells holds only n - 1 gaps, so one spacing is added before dividing: 320
    // available with cells of 100 and gaps of 10 gives 330 / 110 = 3. The small extra keeps
    // rounding from losing a cell that fits exactly.
    float n = std::floor((available + spacing + 0.001f) / step);
    if (!(n >= 1)) return 1;
    // The limit is tested as a float first, since casting a float beyond int's range is undefined.
    return n >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(n);
}

// Avoids the usual count + per - 1, which would overflow when per is INT_MAX. CeilDiv(7, 3) is 2 +
// 1 = 3.
int CeilDiv(int count, int per) {
    return per <= 0 ? count : count / per + (count % per != 0);
}

}  // namespace

void GridLayout::SetCellSize(Vec2 size) {
    if (cellSize_ == size) return;
    cellSize_ = size;
    GetScreen().Invalidate();
}

void GridLayout::SetSpacing(Vec2 spacing) {
    if (spacing_ == spacing) return;
    spacing_ = spacing;
    GetScreen().Invalidate();
}

void GridLayout::SetPadding(Padding padding) {
    if (padding_ == padding) return;
    padding_ = padding;
    GetScreen().Invalidate();
}

void GridLayout::SetStartCorner(Corner corner) {
    if (startCorner_ == corner) return;
    startCorner_ = corner;
    GetScreen().Invalidate();
}

void GridLayout::SetStartAxis(Axis axis) {
    if (startAxis_ == axis) return;
    startAxis_ = axis;
    GetScreen().Invalidate();
}

void GridLayout::SetChildAlignment(TextAnchor alignment) {
    if (childAlignment_ == alignment) return;
    childAlignment_ = alignment;
    GetScreen().Invalidate();
}

void GridLayout::Arrange(const Rect& rect) {
    std::vector<Element*> children;
    for (const auto& c : GetElement().Children())
        if (c->ActiveSelf() && !c->IsDestroyed()) children.push_back(c.get());
    if (children.empty()) return;
    const int count = static_cast<int>(children.size());

    // Summed as floats: an asset's paddings may be any 32-bit values.
    const float padX = static_cast<float>(padding_.left) + static_cast<float>(padding_.right);
    const float padY = static_cast<float>(padding_.top) + static_cast<float>(padding_.bottom);
    int fitX = CellsThatFit(rect.width - padX, cellSize_.x, spacing_.x);
    int fitY = CellsThatFit(rect.height - padY, cellSize_.y, spacing_.y);

    // perMainAxis keeps the full fit because it divides child indices below, while columns and
    // rows are capped by the cells in use so that alignment sees the real block. Two children
    // where five fit across give perMainAxis 5, columns 2, rows 1.
    int perMainAxis = 1, columns = 1, rows = 1;
    if (startAxis_ == Axis::Horizontal) {
        perMainAxis = fitX;
        columns = std::clamp(fitX, 1, count);
        rows = std::clamp(fitY, 1, CeilDiv(count, perMainAxis));
    } else {
        perMainAxis = fitY;
        rows = std::clamp(fitY, 1, count);
        columns = std::clamp(fitX, 1, CeilDiv(count, perMainAxis));
    }

    // The block of cells, aligned in the padded area; offsets count from the top-left.
    float blockW = columns * cellSize_.x + (columns - 1) * spacing_.x;
    float blockH = rows * cellSize_.y + (rows - 1) * spacing_.y;
    // The block leans to the same side as the cells' order: the other one right to left.
    int align =
        static_cast<int>(LayoutDirection::RightToLeft() ? LayoutDirection::Mirror(childAlignment_)
                                                        : childAlignment_);
    // align % 3 is the column and align / 3 the row, so the factor is 0, half or all of the free
    // space. This needs TextAnchor's values to run row by row, left to right: index 5 takes all
    // the free width and half the free height.
    float startX = padding_.left + (rect.width - (blockW + padX)) * (align % 3) * 0.5f;
    float startY = padding_.top + (rect.height - (blockH + padY)) * (align / 3) * 0.5f;
    // A grid reads from the other side while the interface reads right to left.
    bool fromRight = (startCorner_ == Corner::UpperRight || startCorner_ == Corner::LowerRight) !=
                     LayoutDirection::RightToLeft();
    bool fromBottom = startCorner_ == Corner::LowerLeft || startCorner_ == Corner::LowerRight;

    for (int i = 0; i < count; ++i) {
        int x = startAxis_ == Axis::Horizontal ? i % perMainAxis : i / perMainAxis;
        int y = startAxis_ == Axis::Horizontal ? i / perMainAxis : i % perMainAxis;
        if (fromRight) x = columns - 1 - x;
        if (fromBottom) y = rows - 1 - y;
        float left = startX + (cellSize_.x + spacing_.x) * x;
        float top = startY + (cellSize_.y + spacing_.y) * y;
        // top counts downwards but a world rectangle starts at its lower edge, hence the
        // subtraction of the height: yMax 500, top 10 and height 100 give y 390.
        children[i]->SetWorldRect(
            {rect.x + left, rect.yMax() - top - cellSize_.y, cellSize_.x, cellSize_.y});
    }
}

void GridLayout::Configure(Fields& fields) {
    cellSize_ = fields.Vector("cellSize", cellSize_);
    spacing_ = fields.Vector("spacing", spacing_);
    if (const auto* raw = fields.Raw("padding")) {
        const auto* arr = raw->if_array();
        bool ok = arr && arr->size() == 4;
        int values[4] = {};
        for (std::size_t i = 0; ok && i < 4; ++i) {
            double d = arr->at(i).is_number() ? arr->at(i).to_number<double>() : NAN;
            // The range test also fails for the NAN given to a non-number, and keeps the cast
            // within int.
            ok = d > -1e6 && d < 1e6;
            if (ok) values[i] = static_cast<int>(d);  // toward zero
        }
        if (ok)
            padding_ = {values[0], values[1], values[2], values[3]};
        else
            fields.Warn("padding", "expected [left, right, top, bottom]");
    }
    if (auto corner = fields.OptionalString("startCorner")) {
        if (*corner == "UpperLeft")
            startCorner_ = Corner::UpperLeft;
        else if (*corner == "UpperRight")
            startCorner_ = Corner::UpperRight;
        else if (*corner == "LowerLeft")
            startCorner_ = Corner::LowerLeft;
        else if (*corner == "LowerRight")
            startCorner_ = Corner::LowerRight;
        else
            fields.Warn("startCorner", "expected UpperLeft, UpperRight, LowerLeft or LowerRight");
    }
    if (auto axis = fields.OptionalString("startAxis")) {
        if (*axis == "Horizontal")
            startAxis_ = Axis::Horizontal;
        else if (*axis == "Vertical")
            startAxis_ = Axis::Vertical;
        else
            fields.Warn("startAxis", "expected Horizontal or Vertical");
    }
    childAlignment_ = ReadTextAnchor(fields, "childAlignment", childAlignment_);
}

}  // namespace tally
