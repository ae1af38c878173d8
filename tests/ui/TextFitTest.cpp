// The fitting rule of a text: the authored size when it fits, then smaller sizes down to the
// floor, then a second line, and only then the ellipsis; texts without the rule stay as
// authored. A painter with a simple font model stands in for the backend.
#include <gtest/gtest.h>

#include <sstream>

#include "UiFixture.h"
#include "ui/TextFit.h"

namespace tally::test {
namespace {

// Half the size per code unit, lines 1.25 x the size apart, wrapping between words.
class BlockPainter : public RecordingPainter {
public:
    Vec2 MeasureText(std::string_view t, const TextStyle& s, float maxWidth) override {
        float advance = s.fontSize / 2, width = 0;
        int lines = 0;
        std::istringstream paragraphs{std::string(t)};
        for (std::string paragraph; std::getline(paragraphs, paragraph);) {
            std::istringstream words(paragraph);
            float line = -1;
            ++lines;
            for (std::string word; words >> word;) {
                float w = advance * static_cast<float>(word.size());
                if (line < 0) {
                    line = w;
                } else if (s.wrap && maxWidth > 0 && line + advance + w > maxWidth) {
                    width = std::max(width, line);
                    ++lines;
                    line = w;
                } else {
                    line += advance + w;
                }
            }
            width = std::max(width, line);
        }
        return {width, lines * s.fontSize * 1.25f - s.fontSize * 0.25f};
    }
};

TEST(TextFitTest, ShrinksThenWrapsThenElidesInThatOrder) {
    struct Case {
        const char* text;
        float width, height;
        float size;  // expected
        bool wrap, cut;
    };
    const Case cases[] = {
        {"Short", 100, 20, 16, false, false},               // fits as authored
        {"Fourteen chars", 100, 20, 14, false, false},      // 112 wide at 16, 98 at 14
        {"Start streaming now", 100, 40, 15, true, false},  // three lines at 16, two at 15
        {"Startstreamingno xx", 100, 40, 12, true, false},  // a long word: 96 wide at 12 only
        {"Startstreamingno xx", 100, 20, 12, true, true},   // no room for a second line
        {"one two three four five six seven", 60, 40, 12, true, true},  // three lines needed
    };
    BlockPainter painter;
    TextStyle style;
    style.fontSize = 16;
    TextFitRule rule{true, 12, 2};
    for (const auto& c : cases) {
        TextFitResult r = TextFit::Fit(painter, c.text, style, rule, c.width, c.height);
        EXPECT_EQ(r.style.fontSize, c.size) << c.text;
        EXPECT_EQ(r.style.wrap, c.wrap) << c.text;
        EXPECT_EQ(r.cut, c.cut) << c.text;
        if (c.cut) {
            EXPECT_TRUE(r.style.elide) << c.text;
        }
    }
}

TEST(TextFitTest, WithoutTheRuleTheStyleStaysAndOnlyTheCutIsReported) {
    BlockPainter painter;
    TextStyle style;
    style.fontSize = 16;
    TextFitResult fits = TextFit::Fit(painter, "Short", style, {}, 100, 20);
    TextFitResult cut = TextFit::Fit(painter, "Much too long for it", style, {}, 100, 20);
    EXPECT_FALSE(fits.cut);
    EXPECT_TRUE(cut.cut);
    EXPECT_EQ(cut.style.fontSize, 16);
    EXPECT_FALSE(cut.style.wrap);
    EXPECT_EQ(TextFit::Floor(style, {true, 0, 2}), 12);   // three quarters by default
    EXPECT_EQ(TextFit::Floor(style, {true, 30, 2}), 16);  // never above the authored size
}

// Counts what it measures and what it is asked to ready ahead, and notes the size each text
// is drawn at.
class CountingPainter : public BlockPainter {
public:
    Vec2 MeasureText(std::string_view t, const TextStyle& s, float maxWidth) override {
        ++measures;
        return BlockPainter::MeasureText(t, s, maxWidth);
    }
    void PrepareText(const PaintRect&, std::string_view t, const TextStyle& s) override {
        prepared.emplace_back(t, s.fontSize);
    }
    void DrawText(const PaintRect& r, std::string_view t, const TextStyle& s, Color c) override {
        drawn.emplace_back(t, s.fontSize);
        BlockPainter::DrawText(r, t, s, c);
    }
    int measures = 0;
    std::vector<std::pair<std::string, float>> prepared, drawn;
};

class TextFitScreenTest : public UiTest {};

TEST_F(TextFitScreenTest, ATemplateAsksForTheRuleAndTheTextPaintsFitted) {
    Load(R"({"name": "Root", "children": [
      {"name": "Title", "rect": {"anchors": [0, 0, 0, 0], "size": [100, 20], "pos": [60, 20]},
       "components": [{"type": "Text", "text": "Fourteen chars", "fontSize": 16,
                       "fit": {"minSize": 12, "lines": 2}}]},
      {"name": "Plain", "rect": {"anchors": [0, 0, 0, 0], "size": [100, 20], "pos": [60, 60]},
       "components": [{"type": "Text", "text": "Fourteen chars", "fontSize": 16}]}]})");
    BlockPainter block;
    ui.SetPainter(&block);
    Frame();
    auto& title = Get<Text>("/Root/Title");
    auto& plain = Get<Text>("/Root/Plain");
    EXPECT_TRUE(title.Fit().enabled);
    EXPECT_EQ(title.Fit().minSize, 12);
    PaintRect box{10, 10, 100, 20};
    EXPECT_EQ(title.Fitted(block, box).style.fontSize, 14);
    EXPECT_FALSE(title.Fitted(block, box).cut);
    EXPECT_TRUE(plain.Fitted(block, box).cut);
    title.SetText("Short");
    EXPECT_EQ(title.Fitted(block, box).style.fontSize, 16) << "a new text is fitted anew";
}

TEST_F(TextFitScreenTest, AnUpcomingTextIsFittedAheadAndItsPaintMeasuresNothing) {
    Load(R"({"name": "Root", "children": [
      {"name": "Title", "rect": {"anchors": [0, 0, 0, 0], "size": [100, 20], "pos": [60, 20]},
       "components": [{"type": "Text", "text": "Short", "fontSize": 16,
                       "fit": {"minSize": 12, "lines": 2}}]},
      {"name": "Gone", "rect": {"anchors": [0, 0, 0, 0], "size": [100, 20], "pos": [60, 60]},
       "components": [{"type": "Text", "text": "Short"}]},
      {"name": "Hidden", "active": false, "components": [{"type": "Text", "text": "Short"}]}]})");
    CountingPainter counting;
    ui.SetPainter(&counting);
    Frame();
    auto& title = Get<Text>("/Root/Title");
    long paints = ui.PaintCount();

    title.SetUpcomingText("Fourteen chars");
    Get<Text>("/Root/Hidden").SetUpcomingText("Never");  // not shown: not readied
    Frame();
    using Texts = std::vector<std::pair<std::string, float>>;
    EXPECT_EQ(counting.prepared, (Texts{{"Fourteen chars", 14.f}})) << "fitted, as a paint would";
    EXPECT_EQ(ui.PaintCount(), paints) << "nothing shows before the text is set";
    EXPECT_EQ(title.GetText(), "Short");

    Get<Text>("/Root/Gone").SetUpcomingText("Fourteen chars");
    screen->Destroy(At("/Root/Gone"));
    screen->FlushDestroyed();  // freed before its turn: forgotten
    Frame();
    EXPECT_EQ(counting.prepared.size(), 1u);

    counting.measures = 0;
    counting.drawn.clear();
    title.SetText("Fourteen chars");
    Frame();
    EXPECT_EQ(counting.drawn, (Texts{{"Fourteen chars", 14.f}}));
    EXPECT_EQ(counting.measures, 0) << "the paint takes the fit made ahead";

    counting.prepared.clear();
    title.SetUpcomingText("Fourteen chars");  // already shown: nothing to ready
    Frame();
    EXPECT_TRUE(counting.prepared.empty());
}

}  // namespace
}  // namespace tally::test
