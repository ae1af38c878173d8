#pragma once
// GridLayout: places the active children of its element in cells of `cellSize`, `spacing`
// apart, inside `padding`, filling from `startCorner` along `startAxis`, with the block
// aligned by `childAlignment` in the space left. While the interface reads right to left the
// cells fill from the other side (UpperLeft starts at the upper right) and the block leans the
// other way (MiddleRight sits on the left). The number of cells along
// the start axis is as many as fit in the padded width (or height), at least one. Asset fields:
// "cellSize" [w, h], "spacing" [x, y], "padding" [left, right, top, bottom], "startCorner"
// ("UpperLeft" | "UpperRight" | "LowerLeft" | "LowerRight"), "startAxis"
// ("Horizontal" | "Vertical"), "childAlignment" (a TextAnchor name).
#include "engine/Component.h"
#include "engine/Geometry.h"
#include "ui/Painter.h"

namespace tally {

struct Padding {
    int left = 0, right = 0, top = 0, bottom = 0;
    friend bool operator==(const Padding&, const Padding&) = default;
};

class GridLayout : public Component {
    TALLY_COMPONENT(GridLayout)
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };

    Vec2 CellSize() const { return cellSize_; }
    void SetCellSize(Vec2 size);
    Vec2 Spacing() const { return spacing_; }
    void SetSpacing(Vec2 spacing);
    Padding GetPadding() const { return padding_; }
    void SetPadding(Padding padding);
    Corner StartCorner() const { return startCorner_; }
    void SetStartCorner(Corner corner);
    Axis StartAxis() const { return startAxis_; }
    void SetStartAxis(Axis axis);
    TextAnchor ChildAlignment() const { return childAlignment_; }
    void SetChildAlignment(TextAnchor alignment);

    // Sets the world rectangles of the element's active children inside `rect`.
    void Arrange(const Rect& rect);

protected:
    void Configure(Fields& fields) override;

private:
    Vec2 cellSize_{100, 100};
    Vec2 spacing_{0, 0};
    Padding padding_;
    Corner startCorner_ = Corner::UpperLeft;
    Axis startAxis_ = Axis::Horizontal;
    TextAnchor childAlignment_ = TextAnchor::UpperLeft;
};

}  // namespace tally
