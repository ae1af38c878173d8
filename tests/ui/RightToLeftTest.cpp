// While the interface reads right to left, texts mirror their horizontal alignment, and rows
// marked to mirror flip their children and the icons that point one way; back left to right,
// everything is as authored again.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "ui/Image.h"
#include "ui/LayoutDirection.h"
#include "ui/MirrorInRightToLeft.h"

namespace tally::test {
namespace {

class StylePainter : public RecordingPainter {
public:
    void DrawText(const PaintRect& r, std::string_view t, const TextStyle& s, Color c) override {
        RecordingPainter::DrawText(r, t, s, c);
        styles.push_back(s);
    }
    std::vector<TextStyle> styles;
};

class RightToLeftTest : public UiTest {
protected:
    void SetUp() override {
        LayoutDirection::Reset();
        ui.SetPainter(&styled);
        Load(R"({"name": "Root", "children": [
          {"name": "Row", "rect": {"anchors": [0, 0.5, 1, 0.5], "size": [0, 60], "pos": [0, 0]},
           "components": [{"type": "MirrorInRightToLeft"}],
           "children": [
             {"name": "Icon", "rect": {"anchors": [0, 0.5, 0, 0.5], "size": [28, 28], "pos": [30, 0]},
              "components": [{"type": "Image", "sprite": {"kind": "icon", "glyph": "F142"}}]},
             {"name": "Label", "rect": {"anchors": [0, 0, 1, 1], "insets": [56, 0, 90, 0]},
              "components": [{"type": "Text", "text": "Night mode", "alignment": "MiddleLeft"}]}]}]})");
        Frame();
    }
    void TearDown() override {
        LayoutDirection::Reset();
        UiTest::TearDown();
    }
    Rect RectOf(const std::string& path) {
        ui.LayoutNow();
        return At(path).WorldRect();
    }
    StylePainter styled;
};

TEST_F(RightToLeftTest, RowsMirrorAndTextsReadFromTheRightThenComeBack) {
    const Rect icon = RectOf("/Root/Row/Icon"), label = RectOf("/Root/Row/Label");
    const float width = ui.ScreenSize().x;
    ASSERT_FALSE(styled.styles.empty());
    EXPECT_EQ(styled.styles.back().alignment, TextAnchor::MiddleLeft);

    LayoutDirection::SetRightToLeft(true);
    ui.RequestPaint();
    Frame();
    Rect mirroredIcon = RectOf("/Root/Row/Icon"), mirroredLabel = RectOf("/Root/Row/Label");
    EXPECT_FLOAT_EQ(mirroredIcon.x, width - icon.xMax());
    EXPECT_FLOAT_EQ(mirroredLabel.x, width - label.xMax());
    EXPECT_FLOAT_EQ(mirroredLabel.width, label.width);
    EXPECT_EQ(Get<Image>("/Root/Row/Icon").GetSprite().glyph, 0xF141u) << "the chevron turns";
    EXPECT_EQ(styled.styles.back().alignment, TextAnchor::MiddleRight);

    // A rectangle another component sets meanwhile (as an orientation change does, with the
    // rectangle as authored) is mirrored in its turn.
    RectTransform moved = MirrorInRightToLeft::Mirrored(At("/Root/Row/Icon").Transform());
    moved.offsetMin.y -= 5;
    At("/Root/Row/Icon").SetTransform(moved);
    Frame();
    EXPECT_FLOAT_EQ(RectOf("/Root/Row/Icon").x, mirroredIcon.x);
    EXPECT_FLOAT_EQ(RectOf("/Root/Row/Icon").height, icon.height + 5);
    // One that changes only the height of what is shown (a grid area shortened from below)
    // keeps the mirrored sides: it is not taken for a new rectangle to mirror again.
    RectTransform shortened = At("/Root/Row/Icon").Transform();
    shortened.offsetMin.y += 3;
    At("/Root/Row/Icon").SetTransform(shortened);
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(RectOf("/Root/Row/Icon").x, mirroredIcon.x);
    EXPECT_FLOAT_EQ(RectOf("/Root/Row/Icon").height, icon.height + 2);
    LayoutDirection::SetRightToLeft(false);
    ui.RequestPaint();
    Frame();
    EXPECT_FLOAT_EQ(RectOf("/Root/Row/Icon").x, icon.x);
    EXPECT_FLOAT_EQ(RectOf("/Root/Row/Label").x, label.x);
    EXPECT_EQ(Get<Image>("/Root/Row/Icon").GetSprite().glyph, 0xF142u);
    EXPECT_EQ(styled.styles.back().alignment, TextAnchor::MiddleLeft);
}

class RightToLeftGridTest : public UiTest {
protected:
    void TearDown() override {
        LayoutDirection::Reset();
        UiTest::TearDown();
    }
};

TEST_F(RightToLeftGridTest, AGridFillsFromTheRight) {
    Load(R"({"name": "Root", "components": [{"type": "GridLayout", "cellSize": [100, 100],
        "startCorner": "UpperLeft"}], "children": [{"name": "A"}, {"name": "B"}, {"name": "C"}]})");
    Frame();
    ui.LayoutNow();
    EXPECT_LT(At("/Root/A").WorldRect().x, At("/Root/B").WorldRect().x);
    LayoutDirection::SetRightToLeft(true);
    ui.RequestPaint();
    screen->Invalidate();
    Frame();
    ui.LayoutNow();
    EXPECT_GT(At("/Root/A").WorldRect().x, At("/Root/B").WorldRect().x);
    EXPECT_GT(At("/Root/B").WorldRect().x, At("/Root/C").WorldRect().x);
}

TEST(LayoutDirectionTest, MirrorSwapsLeftAndRightOnly) {
    EXPECT_EQ(LayoutDirection::Mirror(TextAnchor::UpperLeft), TextAnchor::UpperRight);
    EXPECT_EQ(LayoutDirection::Mirror(TextAnchor::MiddleCenter), TextAnchor::MiddleCenter);
    EXPECT_EQ(LayoutDirection::Mirror(TextAnchor::LowerRight), TextAnchor::LowerLeft);
    EXPECT_EQ(MirrorInRightToLeft::MirroredGlyph(0xF493), 0xF493u);
}

}  // namespace
}  // namespace tally::test
