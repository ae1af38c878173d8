// Grid sizing and safe-area fitting as components on a screen.
#include "PanelFixture.h"
#include "panel/GridSetup.h"
#include "panel/GridSizing.h"
#include "panel/SafeArea.h"
#include "ui/GridLayout.h"

namespace tally::test {
namespace {

// Loads screens with grid and safe-area components and checks the values they write into the
// layout. GridSetup passes its element's rectangle to GridSizing::Compute and hands cell size,
// spacing and padding to the GridLayout beside it, again whenever the rectangle changes. SafeArea
// instead sets anchors once at the start. Cell positions are read only after LayoutNow(), which
// applies the grid's current values to its children.
class GridSetupTest : public PanelFixture {};

// The main grid fills its area on a phone, follows a rotation the next frame, and its cells
// stay inside the area.
TEST_F(GridSetupTest, MainGridFollowsItsRectangleEveryFrame) {
    Load();
    Element& area = MainPanel().GetElement();
    auto* grid = area.GetComponent<GridLayout>();
    auto check = [&](const char* name) {
        SCOPED_TRACE(name);
        const Rect& r = area.WorldRect();
        // Expected values come from the same function the component uses, so this checks that its
        // results reach the grid; the literal cell sizes below pin the numbers.
        GridSizing expected = GridSizing::Compute(r.width, r.height, 3, 4, {12, 12});
        EXPECT_EQ(grid->CellSize(), expected.cellSize);
        EXPECT_EQ(grid->Spacing(), expected.spacing);
        EXPECT_EQ(grid->GetPadding(), expected.padding);
        ui->LayoutNow();
        for (Element* b : MainPanel().buttons) {
            const Rect& c = b->WorldRect();
            EXPECT_EQ(c.width, c.height);
            // The small tolerance absorbs float rounding in the summed cells and gaps.
            EXPECT_GE(c.x, r.x - 0.01f);
            EXPECT_LE(c.xMax(), r.xMax() + 0.01f);
            EXPECT_GE(c.y, r.y - 0.01f);
            EXPECT_LE(c.yMax(), r.yMax() + 0.01f);
        }
    };
    check("portrait");
    // The 24 is the two gaps of 12 between three columns, which leaves cells of about 111.3.
    EXPECT_EQ(grid->CellSize().x, (358.f - 24) / 3);  // the width decides: 390 - 2 x 16 across

    ui->SetScreenSize({844, 390});
    // Two frames are run so that the grid is sized from the rectangle laid out for the new screen
    // size.
    Frame(2);
    check("landscape");
    EXPECT_EQ(grid->CellSize().x, (174.f - 24) / 3);  // 4 across, 3 down: the height decides
}

TEST_F(GridSetupTest, SingleCellGridsGetFiniteSpacingAndACentredCell) {
    Load(R"({"name": "Root", "children": [
        {"name": "One", "rect": {"anchors": [0, 0, 0, 0], "size": [300, 500], "pivot": [0, 0]},
         "components": [{"type": "GridLayout"}, {"type": "GridSetup", "cols": 1, "rows": 1, "spacing": [10, 12]}],
         "children": [{"name": "Cell"}]},
        {"name": "Row", "rect": {"anchors": [0, 0, 0, 0], "size": [1000, 200], "pivot": [0, 0]},
         "components": [{"type": "GridLayout"}, {"type": "GridSetup", "cols": 1, "rows": 4, "spacing": [10, 12]}]}
    ]})");
    auto* one = At("/Root/One").GetComponent<GridLayout>();
    // The smaller side, 300, sets the cell; the 200 left of the height is split into 100 above and
    // 100 below.
    EXPECT_EQ(one->CellSize(), (Vec2{300, 300}));
    EXPECT_EQ(one->Spacing(), (Vec2{10, 12}));
    EXPECT_EQ(one->GetPadding(), (Padding{0, 0, 100, 100}));
    ui->LayoutNow();
    EXPECT_EQ(At("/Root/One/Cell").WorldRect(), (Rect{0, 100, 300, 300}));
    // Wider than tall with one column: a single row whose height decides the cell.
    auto* row = At("/Root/Row").GetComponent<GridLayout>();
    // The four go across: the width would allow (1000 - 3 x 10) / 4 = 242.5, but the height allows
    // only 200. Four cells take 800, and the remaining 200 is shared by three gaps.
    EXPECT_EQ(row->CellSize(), (Vec2{200, 200}));
    EXPECT_NEAR(row->Spacing().x, 200.f / 3, 1e-3);
    EXPECT_EQ(row->Spacing().y, 12);
}

TEST_F(GridSetupTest, SafeAreaSetsAnchorsOnceAtStartAndKeepsOffsets) {
    // The display is set before Load(), since the anchors are worked out when the screen starts.
    tp.display.width = 1000;
    tp.display.height = 2000;
    tp.display.safeArea = {50, 100, 900, 1800};
    Load(R"({"name": "Root", "components": [{"type": "SafeArea", "safeAreaRects": ["Safe"],
             "topRects": ["Top", "Top2"], "bottomRects": ["Bottom"]}],
        "children": [{"name": "Safe", "rect": {"offsetMin": [4, 4], "offsetMax": [-4, -4]}},
                     {"name": "Top"}, {"name": "Top2"}, {"name": "Bottom"}]})");
    auto anchors = [&](const char* path) {
        const RectTransform& t = At(path).Transform();
        return SafeArea::Anchors{t.anchorMin, t.anchorMax};
    };
    // The lower corner is 50/1000 and 100/2000, the upper one 900/1000 and 1800/2000.
    EXPECT_EQ(anchors("/Root/Safe"), (SafeArea::Anchors{{0.05f, 0.05f}, {0.9f, 0.9f}}));
    EXPECT_EQ(At("/Root/Safe").Transform().offsetMin, (Vec2{4, 4}));
    // A top strip begins at the safe rectangle's upper anchor and reaches the screen edge; the
    // bottom one runs from 0 to the lower anchor.
    EXPECT_EQ(anchors("/Root/Top"), (SafeArea::Anchors{{0, 0.9f}, {0.9f, 1}}));
    EXPECT_EQ(anchors("/Root/Top2"), (SafeArea::Anchors{{0, 0.9f}, {0.9f, 1}}));
    EXPECT_EQ(anchors("/Root/Bottom"), (SafeArea::Anchors{{0, 0}, {0.9f, 0.05f}}));
    // A later change of the device's safe area is not followed.
    tp.display.safeArea = {0, 0, 1000, 2000};
    Frame(3);
    // Following the new area would have given anchors from 0 to 1.
    EXPECT_EQ(anchors("/Root/Safe"), (SafeArea::Anchors{{0.05f, 0.05f}, {0.9f, 0.9f}}));
}

}  // namespace
}  // namespace tally::test
