// Anchored rectangles and the grid layout, through a layout pass of the UI system.
#include "UiFixture.h"
#include "ui/GridLayout.h"
#include "ui/Image.h"

namespace tally::test {
namespace {

class LayoutTest : public UiTest {};

TEST_F(LayoutTest, AnchorsAndOffsetsPlaceChildrenInTheirParentWithYUp) {
    Load(R"({"name": "Root", "children": [
        {"name": "TopStrip", "rect": {"anchors": [0, 1, 1, 1], "insets": [16, -116, 16, 16]},
         "children": [{"name": "RightHalf", "rect": {"anchors": [0.5, 0, 1, 1], "insets": [0, 10, 10, 0]}}]},
        {"name": "Centred", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "size": [100, 40], "pos": [0, 20]}}
    ]})");
    ui.SetScreenSize({390, 844});
    ui.LayoutNow();
    EXPECT_EQ(At("/Root").WorldRect(), (Rect{0, 0, 390, 844}));
    // Both vertical anchors sit on the top edge, so y runs from 844 - 116 = 728 to 844 - 16 = 828,
    // and x from 16 to 390 - 16 = 374.
    EXPECT_EQ(At("/Root/TopStrip").WorldRect(), (Rect{16, 728, 358, 100}));
    // Anchors are fractions of the parent, not of the screen: x starts at 16 + 358 / 2 = 195 and
    // ends at 374 - 10 = 364.
    EXPECT_EQ(At("/Root/TopStrip/RightHalf").WorldRect(), (Rect{195, 738, 169, 90}));
    // `pos` moves the centre from (195, 422) to (195, 442); taking off half the size gives the
    // corner (145, 422).
    EXPECT_EQ(At("/Root/Centred").WorldRect(), (Rect{145, 422, 100, 40}));

    // Landscape: the same anchors follow the new screen size.
    ui.SetScreenSize({844, 390});
    ui.LayoutNow();
    EXPECT_EQ(At("/Root/TopStrip").WorldRect(), (Rect{16, 274, 812, 100}));
}

struct GridCase {
    const char* name;
    const char* grid;  // the GridLayout's fields
    int children;
    Rect area;
    // In child order, with y up; the test indexes it by child, so it needs at least `children`
    // entries.
    std::vector<Rect> expected;
};

void PrintTo(const GridCase& c, std::ostream* os) {
    *os << c.name;
}

class GridLayoutTest : public UiTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridLayoutTest, PlacesActiveChildren) {
    const GridCase& c = GetParam();
    std::string kids;
    // The inactive child comes last, so counting it by mistake shows only where the block's size
    // matters: in the middle-centre case a third cell would move the first from x 60 to 35.
    for (int i = 0; i < c.children; ++i)
        kids += std::string(i ? "," : "") + R"({"name": "C)" + std::to_string(i) + "\"}";
    // One extra inactive child that the grid must skip.
    Load(std::string(R"({"name": "Grid", "components": [{"type": "GridLayout", )") + c.grid +
         "}], \"children\": [" + kids + R"(, {"name": "Off", "active": false}]})");
    // With both anchors at the origin the two offsets are the area's corners themselves, so the
    // second is position plus size, not the size.
    At("/Grid").SetTransform({{0, 0},
                              {0, 0},
                              {c.area.x, c.area.y},
                              {c.area.x + c.area.width, c.area.y + c.area.height}});
    ui.LayoutNow();
    for (int i = 0; i < c.children; ++i)
        EXPECT_EQ(At("/Grid/C" + std::to_string(i)).WorldRect(), c.expected[i])
            << c.name << " child " << i;
}

// With y up, the first row starts at the area's top less the cell height: 400 - 100 = 300, and the
// next is 100 + 20 lower at 180. A short last row keeps the block's left edge and isn't centred by
// itself. The third padding number is the top one: 200 - 20 - 50 = 130. In the middle-centre case
// two cells make a block of 100 by 50, so x is 10 + (200 - 100) / 2 = 60 and y is 20 + (100 - 50)
// / 2 = 45.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridLayoutTest,
    ::testing::Values(
        // 3 columns fit in 350 with 100 cells and 20 spacing (3*100 + 2*20 = 340); rows fill
        // from the top-left; the block is centred: (350 - 340) / 2 = 5.
        GridCase{
            "three columns centred",
            R"("cellSize": [100, 100], "spacing": [20, 20], "childAlignment": "UpperCenter")",
            4,
            {0, 0, 350, 400},
            {{5, 300, 100, 100}, {125, 300, 100, 100}, {245, 300, 100, 100}, {5, 180, 100, 100}}},
        // Padding shrinks the room: 300 - 10 - 10 = 280 fits two columns; it offsets the block.
        GridCase{"padding",
                 R"("cellSize": [100, 50], "spacing": [10, 5], "padding": [10, 10, 20, 0])",
                 3,
                 {0, 0, 300, 200},
                 {{10, 130, 100, 50}, {120, 130, 100, 50}, {10, 75, 100, 50}}},
        GridCase{"start at lower right",
                 R"("cellSize": [100, 100], "startCorner": "LowerRight")",
                 3,
                 {0, 0, 200, 200},
                 {{100, 0, 100, 100}, {0, 0, 100, 100}, {100, 100, 100, 100}}},
        GridCase{"vertical axis fills columns first",
                 R"("cellSize": [100, 100], "startAxis": "Vertical")",
                 3,
                 {0, 0, 300, 200},
                 {{0, 100, 100, 100}, {0, 0, 100, 100}, {100, 100, 100, 100}}},
        // Wider cells than the area still give one column (never zero).
        GridCase{"one column when nothing fits",
                 R"("cellSize": [500, 40], "spacing": [0, 10])",
                 2,
                 {0, 0, 300, 200},
                 {{0, 160, 500, 40}, {0, 110, 500, 40}}},
        GridCase{"middle-centre alignment in both axes",
                 R"("cellSize": [50, 50], "childAlignment": "MiddleCenter")",
                 2,
                 {10, 20, 200, 100},
                 {{60, 45, 50, 50}, {110, 45, 50, 50}}}),
    [](const auto& testInfo) {
        // GoogleTest takes only letters, digits and underscores in a parameter's name, so "three
        // columns centred" becomes "three_columns_centred". Names must still differ after this.
        std::string n = testInfo.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(LayoutTest, GridSurvivesNonFiniteCellSizes) {
    Load(
        R"({"name": "Grid", "components": [{"type": "GridLayout"}], "children": [{"name": "A"}, {"name": "B"}]})");
    auto& grid = Get<GridLayout>("/Grid");
    // The test checks no rectangle for this size, only that the layout pass returns; NaN never
    // compares equal, even to itself.
    grid.SetCellSize({std::numeric_limits<float>::quiet_NaN(), 10});
    ui.LayoutNow();  // one cell per row; no crash, no division by zero
    grid.SetCellSize({0, 0});
    ui.LayoutNow();
    EXPECT_EQ(At("/Grid/B").WorldRect().width, 0);
}

// A paint of changed graphics alone keeps the last layout, but one after a grid was switched
// off or on places its cells anew, even when only a text changed with it.
TEST_F(LayoutTest, AGridSwitchedOnOrOffIsPlacedAtTheNextPaint) {
    Load(R"({"name": "Root", "children": [
      {"name": "Grid", "rect": {"anchors": [0, 0, 0, 0], "size": [300, 300], "pos": [150, 150]},
       "components": [{"type": "GridLayout", "cellSize": [100, 100]}],
       "children": [{"name": "A"}, {"name": "B"}]},
      {"name": "Label", "components": [{"type": "Text", "text": "one"}]}]})");
    Frame();
    const Rect cell = At("/Root/Grid/B").WorldRect();
    EXPECT_EQ(cell.width, 100);
    Get<GridLayout>("/Root/Grid").SetEnabled(false);
    Get<Text>("/Root/Label").SetText("two");
    Frame();
    EXPECT_EQ(At("/Root/Grid/B").WorldRect(), At("/Root/Grid").WorldRect()) << "its own rect";
    Get<GridLayout>("/Root/Grid").SetEnabled(true);
    Get<Text>("/Root/Label").SetText("three");
    Frame();
    EXPECT_EQ(At("/Root/Grid/B").WorldRect(), cell);
}

TEST_F(LayoutTest, BadGridFieldsAreWarnedAndKeepDefaults) {
    ASSERT_TRUE(
        screen->LoadJson(boost::json::parse(R"({"name": "G", "components": [{"type": "GridLayout",
        "startCorner": "Middle", "padding": [1, 2], "cellSize": "big"}]})"),
                         "grid.json"));
    // The load still succeeds, and each bad field brings one warning of its own: an unknown corner
    // name, two numbers for the padding and a string for a size. The message starts with the
    // source name given to LoadJson and the element's path.
    EXPECT_EQ(platform.sink.Count(LogLevel::Warning, "grid.json: /G: field 'startCorner'"), 1);
    EXPECT_EQ(platform.sink.Count(LogLevel::Warning, "field 'padding'"), 1);
    EXPECT_EQ(platform.sink.Count(LogLevel::Warning, "field 'cellSize'"), 1);
    EXPECT_EQ(Get<GridLayout>("/G").CellSize(), (Vec2{100, 100}));
}

}  // namespace
}  // namespace tally::test
