// A toggle flips on each tap, shows its mark while on, and raises its change event only on a
// real change; mirroring a state without notifying raises nothing.
#include "UiFixture.h"
#include "ui/Image.h"

namespace tally::test {
namespace {

constexpr const char* kScreen = R"({"name": "Root", "children": [
  {"name": "Toggle", "rect": {"anchors": [0, 1, 0, 1], "size": [40, 40], "pos": [20, -20]},
   "components": [{"type": "Image"},
                  {"type": "Toggle", "graphic": "Mark", "isOn": false,
                   "onValueChanged": [{"target": "/Root/Echo", "call": "Toggle.SetIsOn"}]}],
   "children": [{"name": "Mark", "components": [{"type": "Image", "raycastTarget": false}]}]},
  {"name": "Echo", "active": true, "components": [{"type": "Toggle"}], "rect": {"anchors": [0, 0, 0, 0]}}
]})";

class ToggleTest : public UiTest {
protected:
    void SetUp() override {
        Load(kScreen);
        Get<Toggle>("/Root/Toggle").OnValueChanged.Add([this](bool on) { changes.push_back(on); });
        Frame();
    }
    Toggle& toggle() { return Get<Toggle>("/Root/Toggle"); }
    bool MarkShown() { return Get<Image>("/Root/Toggle/Mark").Shown(); }
    std::vector<bool> changes;
};

TEST_F(ToggleTest, TapsFlipTheStateAndTheMark) {
    EXPECT_FALSE(MarkShown());
    Tap(20, 20);
    EXPECT_TRUE(toggle().IsOn());
    EXPECT_TRUE(MarkShown());
    EXPECT_TRUE(Get<Toggle>("/Root/Echo").IsOn());  // the authored call got the new state
    Tap(20, 20);
    EXPECT_FALSE(toggle().IsOn());
    EXPECT_FALSE(MarkShown());
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(ToggleTest, SettingTheSameStateRaisesNothing) {
    toggle().SetIsOn(false);
    toggle().SetIsOn(true);
    toggle().SetIsOn(true);
    EXPECT_EQ(changes, (std::vector<bool>{true}));
}

TEST_F(ToggleTest, SetIsOnWithoutNotifyMirrorsSilently) {
    toggle().SetIsOnWithoutNotify(true);
    EXPECT_TRUE(toggle().IsOn());
    EXPECT_TRUE(MarkShown());
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(Get<Toggle>("/Root/Echo").IsOn());
    toggle().SetIsOn(true);  // no real change either
    EXPECT_TRUE(changes.empty());
}

}  // namespace
}  // namespace tally::test
