// The placeholder main screen drawn offscreen by the real app: its cards and button are where
// and what colour they should be, and taps fed through the UI system change what it shows.
#include <gtest/gtest.h>

#include <QColor>
#include <algorithm>
#include <functional>

#include "QtTestApp.h"
#include "platform/qt/QtFonts.h"
#include "ui/InputField.h"
#include "ui/Text.h"
#include "ui/Toggle.h"

namespace tally::test {
namespace {

// The colour at a layout point (window coordinates, y down) of a frame at any scale.
QColor At(const QImage& frame, float x, float y) {
    double s = frame.devicePixelRatio();
    return frame.pixelColor(static_cast<int>(x * s), static_cast<int>(y * s));
}

::testing::AssertionResult Near(const QColor& actual, const char* hex, int tolerance = 6) {
    QColor expected(hex);
    int d = std::max({std::abs(actual.red() - expected.red()),
                      std::abs(actual.green() - expected.green()),
                      std::abs(actual.blue() - expected.blue())});
    if (d <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.name().toStdString() << " is not " << hex;
}

TEST(RenderTest, ThePlaceholderScreenPaintsItsCardsAtTwiceTheLayoutSize) {
    OffscreenApp o(2);
    ASSERT_TRUE(o.app->LoadScreen("screens/toolkit-demo.json"));
    o.Frames(2);
    const QImage& frame = o.app->Frame();
    EXPECT_EQ(frame.size(), QSize(780, 1688));
    EXPECT_TRUE(Near(At(frame, 4, 4), "#121419"));      // window background
    EXPECT_TRUE(Near(At(frame, 200, 30), "#20242c"));   // the title card
    EXPECT_TRUE(Near(At(frame, 4, 30), "#121419"));     // the margin beside it
    EXPECT_TRUE(Near(At(frame, 50, 180), "#3d7eff"));   // the button
    EXPECT_TRUE(Near(At(frame, 200, 466), "#14161b"));  // the address field
    EXPECT_TRUE(QtFonts::IconFontLoaded());
    EXPECT_EQ(o.sink.Count(LogLevel::Warning, ""), 0);
}

TEST(RenderTest, TapsChangeTheScreenAndAHeldButtonLooksPressed) {
    OffscreenApp o;
    ASSERT_TRUE(o.app->LoadScreen("screens/toolkit-demo.json"));
    o.Frames(1);
    auto& ui = o.app->Ui();
    auto* status = o.app->GetScreen().FindByPath("/Main/ButtonCard/Status")->GetComponent<Text>();
    auto* toggle = o.app->GetScreen().FindByPath("/Main/ToggleCard")->GetComponent<Toggle>();
    ASSERT_TRUE(status && toggle);
    EXPECT_EQ(status->GetText(), "Not tapped yet");

    ui.QueuePointer({PointerEvent::Type::Down, {50, 180}});
    o.Frames(20);                                                   // longer than the fade
    EXPECT_TRUE(Near(At(o.app->Frame(), 50, 180), "#2a56ad", 10));  // 0.68 x the button colour
    ui.QueuePointer({PointerEvent::Type::Up, {50, 180}});
    o.Frames(20);
    EXPECT_EQ(status->GetText(), "Tapped \u2014 the button works");
    // The pointer is still over it (a mouse): highlighted, 0.9 x the button colour.
    EXPECT_TRUE(Near(At(o.app->Frame(), 50, 180), "#3771e6", 6));

    bool wasOn = toggle->IsOn();
    ui.QueueTap({100, 346});  // the label of the toggle's row: the whole row is the toggle
    o.Frames(1);
    EXPECT_NE(toggle->IsOn(), wasOn);

    ui.QueueTap({195, 468});
    ui.QueueText("10.0.0.\xC3\xA9");
    ui.QueueKey(Key::Backspace, true);
    ui.QueueKey(Key::Backspace, false);
    ui.QueueText("7");
    o.Frames(1);
    ASSERT_NE(ui.FocusedField(), nullptr);
    EXPECT_EQ(ui.FocusedField()->GetText(), "10.0.0.7");
}

TEST(RenderTest, PaintsOnlyWhenTheScreenChanged) {
    OffscreenApp o;
    ASSERT_TRUE(o.app->LoadScreen("screens/toolkit-demo.json"));
    o.Frames(3);
    long paints = o.app->Ui().PaintCount();
    o.Frames(30);
    EXPECT_EQ(o.app->Ui().PaintCount(), paints);
    o.app->Resize(844, 390, 1);  // landscape
    o.Frames(1);
    EXPECT_EQ(o.app->Ui().PaintCount(), paints + 1);
    EXPECT_EQ(o.app->Frame().size(), QSize(844, 390));
    EXPECT_EQ(o.app->Display().Width(), 844);
}

}  // namespace
}  // namespace tally::test

namespace tally::test {
namespace {

// A change of a text or a color repaints only its area, and the image is then exactly what a
// paint of the whole screen gives, at whole and fractional pixel ratios alike (at 2.625 an
// area's side cuts through pixels, which a partial fill left darker than the card).
class AreaRepaintTest : public ::testing::TestWithParam<double> {};

TEST_P(AreaRepaintTest, AnAreaRepaintLeavesTheSameImageAsAWholeRepaint) {
    OffscreenApp o(GetParam());
    ASSERT_TRUE(o.app->LoadScreen("screens/toolkit-demo.json"));
    o.Frames(2);
    auto& ui = o.app->Ui();
    auto* status = o.app->GetScreen().FindByPath("/Main/ButtonCard/Status")->GetComponent<Text>();
    ASSERT_NE(status, nullptr);
    long areas = ui.AreaPaintCount();
    status->SetText("A longer text than before, to see every pixel it touches");
    o.Frames(1);
    EXPECT_EQ(ui.AreaPaintCount(), areas + 1);
    QImage partial = o.app->Frame().copy();

    ui.RequestPaint();
    o.Frames(1);
    EXPECT_EQ(ui.AreaPaintCount(), areas + 1) << "a requested paint covers the whole screen";
    QImage whole = o.app->Frame().copy();
    ASSERT_EQ(partial.size(), whole.size());
    int differing = 0;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x)
            if (partial.pixel(x, y) != whole.pixel(x, y)) ++differing;
    EXPECT_EQ(differing, 0);
}
INSTANTIATE_TEST_SUITE_P(PixelRatios, AreaRepaintTest, ::testing::Values(1.0, 2.0, 2.625, 3.0));

// The main screen once its dialogs have come in, and the status strip's stats line on it.
Text* StatsLine(OffscreenApp& o) {
    if (!o.app->LoadScreen()) return nullptr;
    o.Frames(120);
    Element* line = o.app->GetScreen().FindByPath("/Main/Safe/Status/Stats");
    return line ? line->GetComponent<Text>() : nullptr;
}

// The status strip's stats line, as every poll changes it: its area reaches into the line
// below (the LIVE and REC texts), whose letters lie outside it and are not drawn again; the
// image is still exactly a whole repaint's.
class StripRepaintTest : public ::testing::TestWithParam<double> {};

TEST_P(StripRepaintTest, TheStatsLinesAreaLeavesTheLineBelowAndTheSameImage) {
    OffscreenApp o(GetParam());
    Text* stats = StatsLine(o);
    ASSERT_NE(stats, nullptr);
    auto& ui = o.app->Ui();
    long runs = o.app->PaintBackend().GlyphRunsDrawn();
    long areas = ui.AreaPaintCount();
    stats->SetText("CPU: 12.3%, 29.97 fps");
    o.Frames(1);
    ASSERT_EQ(ui.AreaPaintCount(), areas + 1);
    EXPECT_EQ(o.app->PaintBackend().GlyphRunsDrawn(), runs + 1) << "the stats line alone";
    QImage partial = o.app->Frame().copy();
    ui.RequestPaint();
    o.Frames(1);
    EXPECT_TRUE(partial == o.app->Frame());
}
INSTANTIATE_TEST_SUITE_P(PixelRatios, StripRepaintTest, ::testing::Values(1.0, 2.625, 3.0));

// A text readied ahead (as the stats line is at every reply) repaints, when it is put up,
// only where its glyphs were and will be: the area stays off the line below and far inside
// the text's rectangle and margin, and every step leaves exactly a whole repaint's image, from
// a longer text to a shorter one, to letters that reach above and below, to Arabic, and back.
class ReadiedTextRepaintTest : public ::testing::TestWithParam<double> {};

TEST_P(ReadiedTextRepaintTest, APutUpTextRepaintsOnlyItsInkAndTheSameImage) {
    OffscreenApp o(GetParam());
    Text* stats = StatsLine(o);
    ASSERT_NE(stats, nullptr);
    auto& ui = o.app->Ui();
    const Rect box = stats->GetElement().WorldRect();
    for (const char* text :
         {"CPU: 12.3%, 29.97 fps", "CPU: 100.0%, 144.00 fps", "CPU: 1%", "Ägypten, Qualität: gjpqy",
          "المعالج: 12.3%، 29.97 إطار", "CPU: 12.3%, 29.97 fps"}) {
        SCOPED_TRACE(text);
        stats->SetUpcomingText(text);
        o.Frames(1);  // readied
        long areas = ui.AreaPaintCount();
        stats->SetText(text);
        o.Frames(1);
        ASSERT_EQ(ui.AreaPaintCount(), areas + 1);
        float painted = 0;
        for (const PaintRect& a : ui.LastPaintedAreas()) painted += a.width * a.height;
        EXPECT_LT(painted, 0.75f * (box.width + 16) * (box.height + 16));
        QImage partial = o.app->Frame().copy();
        ui.RequestPaint();
        o.Frames(1);
        EXPECT_TRUE(partial == o.app->Frame());
    }
}
INSTANTIATE_TEST_SUITE_P(PixelRatios, ReadiedTextRepaintTest,
                         ::testing::Values(1.0, 2.0, 2.625, 3.0));

// Two changes far apart repaint two small areas, not the band between them, and the window is
// told only those; the image is still exactly a whole repaint's.
TEST(RenderTest, TwoDistantChangesRepaintTwoAreasAndTheSameImage) {
    OffscreenApp o(2);
    ASSERT_TRUE(o.app->LoadScreen("screens/toolkit-demo.json"));
    o.Frames(2);
    std::vector<Text*> texts;
    std::function<void(Element&)> collect = [&](Element& e) {
        if (!e.ActiveInHierarchy()) return;
        if (auto* t = e.GetComponent<Text>(); t && t->IsActiveAndEnabled()) texts.push_back(t);
        for (const auto& child : e.Children()) collect(*child);
    };
    for (const auto& root : o.app->GetScreen().Roots()) collect(*root);
    ASSERT_GE(texts.size(), 2u);
    auto byHeight = [](Text* a, Text* b) {
        return a->GetElement().WorldRect().y < b->GetElement().WorldRect().y;
    };
    Text* low = *std::min_element(texts.begin(), texts.end(), byHeight);
    Text* high = *std::max_element(texts.begin(), texts.end(), byHeight);
    ASSERT_GT(high->GetElement().WorldRect().y - low->GetElement().WorldRect().yMax(), 200);

    auto& ui = o.app->Ui();
    int presented = 0;
    ui.onPainted = [&] { ++presented; };
    low->SetText(low->GetText() + " (changed)");
    high->SetText(high->GetText() + " (changed)");
    o.Frames(1);
    ASSERT_EQ(presented, 1);
    const auto& areas = ui.LastPaintedAreas();
    ASSERT_EQ(areas.size(), 2u);
    float painted = 0;
    for (const PaintRect& a : areas) painted += a.width * a.height;
    EXPECT_LT(painted, 0.25f * ui.ScreenSize().x * ui.ScreenSize().y);
    QImage partial = o.app->Frame().copy();

    ui.RequestPaint();
    o.Frames(1);
    EXPECT_TRUE(ui.LastPaintedAreas().empty()) << "a requested paint covers the whole screen";
    EXPECT_TRUE(partial == o.app->Frame());
}

}  // namespace
}  // namespace tally::test
