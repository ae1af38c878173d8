// Which element a tap reaches: the topmost raycast-target graphic under the point, then the
// nearest selectable on it or its ancestors. Every case is a tap fed through the UI system.
#include "UiFixture.h"
#include "ui/Image.h"
#include "ui/OpacityGroup.h"

namespace tally::test {
namespace {

// A full-screen button (the "grid") and, above it, a dialog panel without a button in the
// middle of the screen holding a button of its own.
constexpr const char* kScreen = R"({"roots": [
  {"name": "Main", "children": [
    {"name": "GridButton", "components": [{"type": "Image"}, {"type": "Button"}],
     "children": [{"name": "Label", "components": [{"type": "Text", "text": "grid"}]}]}
  ]},
  {"name": "Dialog", "rect": {"anchors": [0, 0, 1, 1], "insets": [20, 200, 20, 200]},
   "components": [{"type": "Image"}, {"type": "OpacityGroup"}],
   "children": [
     {"name": "Ok", "rect": {"anchors": [0, 0, 1, 0], "insets": [10, 10, 10, -60]},
      "components": [{"type": "Image"}, {"type": "Button"}],
      "children": [{"name": "Icon", "components": [{"type": "Image"}]}]}
  ]}
]})";

class HitTestTest : public UiTest {
protected:
    void SetUp() override {
        Load(kScreen);
        Get<Button>("/Main/GridButton").OnClick.Add([this] { ++gridClicks; });
        Get<Button>("/Dialog/Ok").OnClick.Add([this] { ++okClicks; });
        Frame();
    }
    int gridClicks = 0;
    int okClicks = 0;
    // Window coordinates (y down): the dialog covers y 200..644; its Ok button y 584..634.
    static constexpr Vec2 kOutsideDialog{195, 100};
    static constexpr Vec2 kDialogBackground{195, 400};
    static constexpr Vec2 kOkButton{195, 610};
};

TEST_F(HitTestTest, ADialogOverAButtonTakesTheTapEvenWithoutAButtonOfItsOwn) {
    Tap(kDialogBackground.x, kDialogBackground.y);
    EXPECT_EQ(gridClicks, 0);
    Tap(kOutsideDialog.x, kOutsideDialog.y);
    EXPECT_EQ(gridClicks, 1);
    EXPECT_EQ(ui.HitTest(kDialogBackground), nullptr);
}

TEST_F(HitTestTest, ATapOnAChildGraphicReachesTheNearestSelectableAbove) {
    Tap(kOkButton.x, kOkButton.y);  // lands on Icon, which has no selectable
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(gridClicks, 0);
    EXPECT_EQ(ui.HitTest(kOkButton), &Get<Button>("/Dialog/Ok"));
}

TEST_F(HitTestTest, AGroupThatDoesNotBlockRaycastsLetsTapsThrough) {
    Get<OpacityGroup>("/Dialog").SetBlocksRaycasts(false);
    Tap(kDialogBackground.x, kDialogBackground.y);
    Tap(kOkButton.x, kOkButton.y);
    EXPECT_EQ(gridClicks, 2);
    EXPECT_EQ(okClicks, 0);
}

TEST_F(HitTestTest, ANonInteractableGroupSwallowsTapsWithoutActing) {
    Get<OpacityGroup>("/Dialog").SetInteractable(false);
    Tap(kOkButton.x, kOkButton.y);
    EXPECT_EQ(okClicks, 0);
    EXPECT_EQ(gridClicks, 0);
    EXPECT_EQ(Get<Button>("/Dialog/Ok").State(), SelectionState::Disabled);
}

TEST_F(HitTestTest, InactiveAndHiddenElementsTakeNothing) {
    At("/Dialog").SetActive(false);
    Tap(kOkButton.x, kOkButton.y);
    EXPECT_EQ(okClicks, 0);
    EXPECT_EQ(gridClicks, 1);

    At("/Dialog").SetActive(true);
    Get<Image>("/Dialog").SetShown(false);  // the panel's graphic no longer catches taps
    Tap(kDialogBackground.x, kDialogBackground.y);
    EXPECT_EQ(gridClicks, 2);

    Get<Button>("/Main/GridButton").SetEnabled(false);  // a disabled selectable gets nothing
    Tap(kOutsideDialog.x, kOutsideDialog.y);
    EXPECT_EQ(gridClicks, 2);
}

TEST_F(HitTestTest, ATapOnAnElementDestroyedInTheSameFrameReachesWhatIsBelow) {
    screen->Destroy(At("/Dialog"));
    Tap(kOkButton.x, kOkButton.y);
    EXPECT_EQ(okClicks, 0);
    EXPECT_EQ(gridClicks, 1);
}

TEST_F(HitTestTest, PressedSelectableThatIsDeactivatedOrDestroyedIsForgotten) {
    ui.QueuePointer({PointerEvent::Type::Down, kOkButton});
    Frame();
    ASSERT_EQ(ui.PressedSelectable(), &Get<Button>("/Dialog/Ok"));
    EXPECT_EQ(Get<Button>("/Dialog/Ok").State(), SelectionState::Pressed);
    At("/Dialog").SetActive(false);
    EXPECT_EQ(ui.PressedSelectable(), nullptr);
    EXPECT_EQ(ui.HoveredSelectable(), nullptr);

    // Pressed again, then destroyed: freed at the end of the frame, never touched after.
    At("/Dialog").SetActive(true);
    ui.QueuePointer({PointerEvent::Type::Down, kOkButton});
    Frame();
    ASSERT_NE(ui.PressedSelectable(), nullptr);
    screen->Destroy(At("/Dialog"));
    Frame();
    EXPECT_EQ(ui.PressedSelectable(), nullptr);
    ui.QueuePointer({PointerEvent::Type::Up, kOkButton});
    Frame();
    EXPECT_EQ(okClicks, 0);
    EXPECT_EQ(gridClicks, 0);  // the press began on the dialog, so its release taps nothing
}

TEST_F(HitTestTest, ATapNeedsDownAndUpOnTheSameSelectable) {
    ui.QueuePointer({PointerEvent::Type::Down, kOkButton});
    ui.QueuePointer({PointerEvent::Type::Move, kOutsideDialog});
    ui.QueuePointer({PointerEvent::Type::Up, kOutsideDialog});
    Frame();
    EXPECT_EQ(okClicks, 0);
    EXPECT_EQ(gridClicks, 0);
}

TEST_F(HitTestTest, AButtonThatHidesItsDialogInItsTapLeavesNoPointerBehind) {
    Get<Button>("/Dialog/Ok").OnClick.Add([this] { At("/Dialog").SetActive(false); });
    Tap(kOkButton.x, kOkButton.y);
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(ui.PressedSelectable(), nullptr);
    EXPECT_EQ(ui.HoveredSelectable(), nullptr);
    Tap(kOkButton.x, kOkButton.y);  // now reaches the grid below
    EXPECT_EQ(gridClicks, 1);
}

}  // namespace
}  // namespace tally::test
