// The screen paints only when something visible changed, in tree order, with the opacity of
// enclosing groups; frames without changes still run every late update.
#include "UiFixture.h"
#include "engine/ComponentRegistry.h"
#include "ui/Image.h"
#include "ui/OpacityGroup.h"

namespace tally::test {
namespace {

class FrameCounter : public Component {
    TALLY_COMPONENT(FrameCounter)
public:
    int lateUpdates = 0;

protected:
    void LateUpdate() override { ++lateUpdates; }
};

constexpr const char* kScreen =
    R"({"name": "Root", "components": [{"type": "Image", "color": "#102030"},
                                                                  {"type": "FrameCounter"}],
  "children": [
    {"name": "Panel", "rect": {"anchors": [0, 0, 1, 1], "insets": [10, 10, 10, 10]},
     "components": [{"type": "Image", "sprite": {"kind": "rounded", "radius": 8}}, {"type": "OpacityGroup", "alpha": 0.5}],
     "children": [{"name": "Label", "components": [{"type": "Text", "text": "hello", "color": [1, 0, 0, 1]}]},
                  {"name": "Hidden", "active": false, "components": [{"type": "Text", "text": "never"}]}]}
  ]})";

class PaintTest : public UiTest {
protected:
    void SetUp() override {
        platform.registry.Register<FrameCounter>();
        Load(kScreen);
        Frame();
    }
};

TEST_F(PaintTest, PaintsOnlyWhenSomethingChangedButLateUpdatesRunEveryFrame) {
    EXPECT_EQ(ui.PaintCount(), 1);
    Frame(5);
    EXPECT_EQ(ui.PaintCount(), 1);
    EXPECT_EQ(Get<FrameCounter>("/Root").lateUpdates, 6);

    Get<Text>("/Root/Panel/Label").SetText("hello");  // the same text: no change
    Frame();
    EXPECT_EQ(ui.PaintCount(), 1);

    Get<Text>("/Root/Panel/Label").SetText("world");
    Frame();
    EXPECT_EQ(ui.PaintCount(), 2);
    EXPECT_NE(painter.FindText("world"), nullptr);

    At("/Root/Panel/Hidden").SetActive(true);
    Frame();
    EXPECT_EQ(ui.PaintCount(), 3);
    ui.SetScreenSize({844, 390});
    Frame();
    EXPECT_EQ(ui.PaintCount(), 4);
    ui.RequestPaint();
    Frame();
    EXPECT_EQ(ui.PaintCount(), 5);
}

TEST_F(PaintTest, PaintsInTreeOrderWithGroupOpacityAndSkipsInactiveElements) {
    ASSERT_EQ(painter.calls.size(), 3u);
    EXPECT_EQ(painter.calls[0].what, "rect");
    EXPECT_EQ(painter.calls[1].what, "rounded");
    EXPECT_EQ(painter.calls[2].text, "hello");
    EXPECT_FLOAT_EQ(painter.calls[1].color.a, 0.5f);
    EXPECT_FLOAT_EQ(painter.calls[2].color.a, 0.5f);
    EXPECT_EQ(painter.FindText("never"), nullptr);
    // Painter space is y down: the panel's 10-unit inset is at the top-left too.
    EXPECT_FLOAT_EQ(painter.calls[1].rect.y, 10);
    EXPECT_FLOAT_EQ(painter.calls[1].rect.height, 824);

    Get<OpacityGroup>("/Root/Panel").SetAlpha(0);
    Frame();
    EXPECT_EQ(painter.calls.size(), 1u);  // a fully transparent group draws nothing
}

TEST_F(PaintTest, ADestroyedElementLeavesThePaintAtOnce) {
    screen->Destroy(At("/Root/Panel"));
    ui.PaintNow();  // before the end of the frame
    EXPECT_EQ(painter.calls.size(), 1u);
}

}  // namespace
}  // namespace tally::test
