// The five state colors of a selectable, its color multiplier and its fade over the
// real-time clock, seen on the tint of its target graphic.
#include <gmock/gmock.h>

#include <functional>

#include "UiFixture.h"
#include "ui/Image.h"
#include "ui/OpacityGroup.h"

namespace tally::test {
namespace {

constexpr const char* kScreen =
    R"({"name": "Root", "components": [{"type": "OpacityGroup"}], "children": [
  {"name": "Button", "rect": {"anchors": [0, 0, 0, 0], "size": [100, 50], "pos": [50, 25]},
   "components": [{"type": "Image", "color": [0, 0.5, 1, 1]},
                  {"type": "Button", "colors": {"normal": [1, 1, 1, 1], "highlighted": [0.9, 0.9, 0.9, 1],
                   "pressed": [0.5, 0.5, 0.5, 1], "selected": [0.8, 0.8, 0.8, 1],
                   "disabled": [0.4, 0.4, 0.4, 0.5], "colorMultiplier": 1, "fadeDuration": 0.2}}]}
]})";

class SelectableTest : public UiTest {
protected:
    void SetUp() override {
        Load(kScreen);
        Frame();
    }
    Color Tint() { return Get<Image>("/Root/Button").GetTint(); }
    void Finish() {
        platform.clock.Advance(1);
        Frame();
    }
    static constexpr Vec2 kOn{50, 819};  // inside the button (window y down)
    static constexpr Vec2 kOff{300, 100};
};

MATCHER_P(NearColor, expected, "") {
    return std::abs(arg.r - expected.r) < 1e-4f && std::abs(arg.g - expected.g) < 1e-4f &&
           std::abs(arg.b - expected.b) < 1e-4f && std::abs(arg.a - expected.a) < 1e-4f;
}

TEST_F(SelectableTest, EachStateTintsTheTargetGraphicWithItsColor) {
    EXPECT_THAT(Tint(), NearColor(Color{1, 1, 1, 1}));

    ui.QueuePointer({PointerEvent::Type::Move, kOn});
    Frame();
    Finish();
    EXPECT_EQ(Get<Button>("/Root/Button").State(), SelectionState::Highlighted);
    EXPECT_THAT(Tint(), NearColor(Color{0.9f, 0.9f, 0.9f, 1}));

    ui.QueuePointer({PointerEvent::Type::Down, kOn});
    Frame();
    Finish();
    EXPECT_EQ(Get<Button>("/Root/Button").State(), SelectionState::Pressed);
    EXPECT_THAT(Tint(), NearColor(Color{0.5f, 0.5f, 0.5f, 1}));

    // Dragged off while held: not pressed-looking, and the release is no tap.
    ui.QueuePointer({PointerEvent::Type::Move, kOff});
    ui.QueuePointer({PointerEvent::Type::Up, kOff});
    Frame();
    Finish();
    EXPECT_EQ(Get<Button>("/Root/Button").State(), SelectionState::Normal);
    EXPECT_THAT(Tint(), NearColor(Color{1, 1, 1, 1}));

    Get<Button>("/Root/Button").OnSelect();
    Finish();
    EXPECT_THAT(Tint(), NearColor(Color{0.8f, 0.8f, 0.8f, 1}));

    Get<OpacityGroup>("/Root").SetInteractable(false);  // disabled through the enclosing group
    Frame();  // the button notices at its late update and starts fading
    Finish();
    EXPECT_EQ(Get<Button>("/Root/Button").State(), SelectionState::Disabled);
    EXPECT_THAT(Tint(), NearColor(Color{0.4f, 0.4f, 0.4f, 0.5f}));
}

TEST_F(SelectableTest, TheColorFadesOverFadeDurationOfRealTime) {
    ui.QueuePointer({PointerEvent::Type::Down, kOn});
    Frame();  // the fade starts now
    EXPECT_THAT(Tint(), NearColor(Color{1, 1, 1, 1}));
    platform.clock.Advance(0.1);  // half of 0.2 s
    Frame();
    EXPECT_THAT(Tint(), NearColor(Color{0.75f, 0.75f, 0.75f, 1}));
    platform.clock.Advance(0.1);
    Frame();
    EXPECT_THAT(Tint(), NearColor(Color{0.5f, 0.5f, 0.5f, 1}));
    long paints = ui.PaintCount();
    platform.clock.Advance(0.1);
    Frame();  // the fade is over: nothing changes, nothing paints
    EXPECT_EQ(ui.PaintCount(), paints);
}

TEST_F(SelectableTest, TheMultiplierScalesTheStateColorAndAZeroFadeIsInstant) {
    auto& button = Get<Button>("/Root/Button");
    ColorBlock colors = button.Colors();
    colors.pressedColor = {0.25f, 0.25f, 0.25f, 1};
    colors.colorMultiplier = 2;
    colors.fadeDuration = 0;
    button.SetColors(colors);
    ui.QueuePointer({PointerEvent::Type::Down, kOn});
    Frame();
    EXPECT_THAT(Tint(), NearColor(Color{0.5f, 0.5f, 0.5f, 2}));
    // What is drawn: image color x tint, alpha clamped by the backend.
    const auto* drawn = &painter.calls.front();
    EXPECT_FLOAT_EQ(drawn->color.g, 0.25f);
}

TEST_F(SelectableTest, AButtonTapsOnlyWhileInteractable) {
    int clicks = 0;
    auto& button = Get<Button>("/Root/Button");
    button.OnClick.Add([&] { ++clicks; });
    Tap(kOn.x, kOn.y);
    button.SetInteractable(false);
    Tap(kOn.x, kOn.y);
    button.Click();  // code calls obey the same rule
    EXPECT_EQ(clicks, 1);
    button.SetInteractable(true);
    button.Click();
    EXPECT_EQ(clicks, 2);
}

// Whether the groups above let a selectable take input follows every way a group changes, with
// no call to the selectable: its `interactable`, and the group coming into or going out of play.
class SelectableGroupsTest : public UiTest {};

TEST_F(SelectableGroupsTest, TheStateFollowsEachChangeOfAGroupAbove) {
    Load(R"({"name": "Root", "components": [{"type": "OpacityGroup"}], "children": [
  {"name": "Panel", "components": [{"type": "OpacityGroup"}], "children": [
    {"name": "Button", "rect": {"anchors": [0, 0, 0, 0], "size": [100, 50], "pos": [50, 25]},
     "components": [{"type": "Image"}, {"type": "Button"}]}]}]})");
    Frame();
    auto& root = Get<OpacityGroup>("/Root");
    auto& panel = Get<OpacityGroup>("/Root/Panel");
    auto& button = Get<Button>("/Root/Panel/Button");
    struct Step {
        const char* what;
        std::function<void()> change;
        SelectionState expected;
    };
    const Step steps[] = {
        {"the panel's group stops input", [&] { panel.SetInteractable(false); },
         SelectionState::Disabled},
        {"that group is switched off", [&] { panel.SetEnabled(false); }, SelectionState::Normal},
        {"and on again", [&] { panel.SetEnabled(true); }, SelectionState::Disabled},
        {"it lets input through again", [&] { panel.SetInteractable(true); },
         SelectionState::Normal},
        {"the root's group stops input", [&] { root.SetInteractable(false); },
         SelectionState::Disabled},
    };
    for (const Step& step : steps) {
        step.change();
        Frame();
        EXPECT_EQ(button.State(), step.expected) << step.what;
        EXPECT_EQ(button.IsInteractable(), step.expected != SelectionState::Disabled) << step.what;
    }
}

}  // namespace
}  // namespace tally::test
