// The screen paints only when something visible changed, in tree order, with the opacity of
// enclosing groups; frames without changes still run every late update.
#include <functional>

#include "UiFixture.h"
#include "engine/ComponentRegistry.h"
#include "ui/Image.h"
#include "ui/OpacityGroup.h"
#include "ui/Text.h"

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

// Each paint draws the tree as it stands then: an element added since, a graphic switched
// off and a group attached later all show in the next paint.
TEST_F(PaintTest, EachPaintDrawsTheTreeAsItStandsThen) {
    At("/Root/Panel").AddChild("Late").AddComponent<Text>().SetText("late");
    Frame();
    ASSERT_EQ(painter.calls.size(), 4u);
    EXPECT_EQ(painter.calls[3].text, "late");
    EXPECT_FLOAT_EQ(painter.calls[3].color.a, 0.5f) << "under the panel's group";

    Get<Image>("/Root").SetEnabled(false);
    At("/Root/Panel/Label").AddComponent<OpacityGroup>().SetAlpha(0);
    Frame();
    ASSERT_EQ(painter.calls.size(), 2u);
    EXPECT_EQ(painter.calls[0].what, "rounded");
    EXPECT_EQ(painter.calls[1].text, "late");

    Get<Image>("/Root").SetEnabled(true);
    At("/Root/Panel/Label").SetActive(false);
    screen->Destroy(At("/Root/Panel/Late"));
    Frame();
    ASSERT_EQ(painter.calls.size(), 2u);
    EXPECT_EQ(painter.calls[0].what, "rect");
    EXPECT_EQ(painter.calls[1].what, "rounded");
}

TEST_F(PaintTest, ADestroyedElementLeavesThePaintAtOnce) {
    screen->Destroy(At("/Root/Panel"));
    ui.PaintNow();  // before the end of the frame
    EXPECT_EQ(painter.calls.size(), 1u);
}

// A painter that knows where a text puts ink: from the rectangle's top-left, eight units per
// code unit and one line of the font size.
class InkPainter : public RecordingPainter {
public:
    void DrawText(const PaintRect& r, std::string_view t, const TextStyle& s, Color c) override {
        RecordingPainter::DrawText(r, t, s, c);
        PrepareText(r, t, s);
    }
    void PrepareText(const PaintRect& r, std::string_view t, const TextStyle& s) override {
        ink = PaintRect{r.x, r.y, 8.f * static_cast<float>(t.size()), s.fontSize};
    }
    std::optional<PaintRect> LastTextInk() const override { return ink; }
    std::optional<PaintRect> ink;
};

// A text put up after it was readied marks only where its glyphs were and will be; a style
// changed, or another text readied, since the readying marks its whole rectangle and margin.
class TextInkTest : public UiTest {
protected:
    void SetUp() override {
        ui.SetPainter(&inkPainter);
        Load(R"({"name": "Root", "children": [{"name": "Line", "rect": {"anchors": [0, 0, 0, 0],
                 "size": [300, 40], "pos": [200, 500]},
                 "components": [{"type": "Text", "text": "ab", "fontSize": 20}]}]})");
        Frame();
    }
    InkPainter inkPainter;
};

TEST_F(TextInkTest, APutUpTextMarksOnlyItsInksUnlessWhatWasReadiedNoLongerHolds) {
    struct Case {
        const char* what;
        std::function<void(Text&)> between;  // after the readying, before the text goes up
        bool inkOnly;
    };
    const Case cases[] = {
        {"nothing", [](Text&) {}, true},
        {"a new size", [](Text& t) { t.SetFontSize(30); }, false},
        {"bold", [](Text& t) { t.SetBold(true); }, false},
        {"another text readied", [](Text& t) { t.SetUpcomingText("a longer one"); }, false},
    };
    auto& text = Get<Text>("/Root/Line");
    std::string shown = "ab";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shown += "cd";  // longer each time: the old ink lies inside the new
        text.SetUpcomingText(shown);
        Frame();  // readied
        c.between(text);
        screen->ConsumeInvalidationAreas();
        text.SetText(shown);
        auto areas = screen->ConsumeInvalidationAreas();
        ASSERT_TRUE(areas.has_value());
        float marked = 0;
        for (const Rect& a : *areas) marked += a.width * a.height;
        if (c.inkOnly)
            EXPECT_FLOAT_EQ(marked, 8.f * static_cast<float>(shown.size()) * 20);
        else
            EXPECT_GE(marked, 300 * 40);
        ui.RequestPaint();
        Frame();  // shown, so the next case starts from a known ink
    }
}

// A screen over the whole window with an opaque background hides what lies under it: the
// paint starts with it. Anything that lets the screen under it show paints that one too.
TEST(CoveringScreenTest, AnOpaqueScreenOverTheWholeWindowHidesTheScreensUnderIt) {
    struct Case {
        const char* what;
        const char* over;  // the covering root's rect and components
        bool underPainted;
    };
    const Case cases[] = {
        {"opaque", R"("components": [{"type": "Image", "color": "#101010"}])", false},
        {"translucent color", R"("components": [{"type": "Image", "color": [0, 0, 0, 0.9]}])",
         true},
        {"fading in",
         R"("components": [{"type": "Image", "color": "#101010"}, {"type": "OpacityGroup", "alpha": 0.5}])",
         true},
        {"rounded corners",
         R"("components": [{"type": "Image", "color": "#101010", "sprite": {"kind": "rounded", "radius": 8}}])",
         true},
        {"not the whole window",
         R"("rect": {"anchors": [0, 0, 1, 1], "insets": [0, 0, 0, 40]}, "components": [{"type": "Image", "color": "#101010"}])",
         true},
        {"hidden", R"("active": false, "components": [{"type": "Image", "color": "#101010"}])",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestPlatform platform;
        RegisterUiComponents(platform.registry);
        std::unique_ptr<Screen> screen = platform.MakeScreen();
        RecordingPainter painter;
        UiSystem system{*screen, platform.keyboard};
        system.SetPainter(&painter);
        FrameLoop frames{*screen, platform.dispatcher, platform.preferences};
        frames.AddStage(system);
        ASSERT_TRUE(screen->LoadJson(boost::json::parse(std::string(R"({"roots": [
              {"name": "Under", "components": [{"type": "Text", "text": "under"}]},
              {"name": "Over", )") + c.over + R"(, "children": [
                {"name": "Title", "components": [{"type": "Text", "text": "over"}]}]}]})"),
                                     "covering.json"));
        frames.RunFrame();
        EXPECT_EQ(painter.FindText("under") != nullptr, c.underPainted);
        // A change under it repaints its area, and still only what shows there.
        screen->FindByPath("/Under")->GetComponent<Text>()->SetText("changed");
        frames.RunFrame();
        EXPECT_EQ(painter.FindText("changed") != nullptr, c.underPainted);
        EXPECT_EQ(painter.FindText("over") != nullptr, std::string(c.what) != "hidden");
        screen.reset();
    }
}

}  // namespace
}  // namespace tally::test
