#pragma once
// Text: a graphic that draws a UTF-8 text in its rectangle. Not a raycast target by default.
// Asset fields: "text", "font", "fontSize", "bold", "color", "alignment" ("UpperLeft" ...
// "LowerRight"), "wrap", "elide", "fit" (true, or {"minSize": n, "lines": n}: see TextFit).
// Asset calls: "Text.SetText" (a text argument).
#include <optional>
#include <string>

#include "ui/Graphic.h"
#include "ui/TextFit.h"

namespace tally {

class Text : public Graphic {
    TALLY_COMPONENT(Text)
public:
    Text();
    const std::string& GetText() const { return text_; }
    void SetText(std::string text);  // invalidates only when the text really changes
    // The text it is about to show (a figure that a later SetText puts up): it is fitted and
    // shaped at the end of this frame, so that the paint that shows it has it ready. Nothing
    // changes on the screen.
    void SetUpcomingText(std::string text);
    const TextStyle& Style() const { return style_; }
    void SetFont(std::string family);
    void SetFontSize(float size);
    void SetBold(bool bold);
    void SetAlignment(TextAnchor alignment);
    void SetWrap(bool wrap);
    void SetElide(bool elide);
    const TextFitRule& Fit() const { return fit_; }
    void SetFit(TextFitRule rule);
    // The style the text is drawn with in `rect` (painter space) once its fitting rule has
    // run, and whether it is cut even so. Remembered until the text, style or box changes.
    const TextFitResult& Fitted(Painter& painter, const PaintRect& rect);
    // A caret drawn before the byte offset `position` of the text (input fields); nullopt
    // hides it. While a caret is shown the text is not elided: it scrolls to keep the caret
    // in view.
    void SetCaret(std::optional<std::size_t> position, Color color = Color::White());
    std::optional<std::size_t> Caret() const { return caret_; }
    void Paint(Painter& painter, const PaintRect& rect, float opacity) override;
    void Prepare(Painter& painter, const PaintRect& rect) override;

protected:
    void Configure(Fields& fields) override;

private:
    std::string text_;
    TextStyle style_;
    std::optional<std::size_t> caret_;
    TextFitRule fit_;
    struct FitMemo {
        bool valid = false;
        std::string text;
        TextStyle style;
        float width = 0, height = 0;
        TextFitResult result;
        bool Matches(const std::string& t, const TextStyle& s, const PaintRect& rect) const;
    };
    // The fit of `text` in `rect`, from `memo` when it holds it (else fitted into it).
    const TextFitResult& FitInto(FitMemo& memo, const std::string& text, Painter& painter,
                                 const PaintRect& rect);
    FitMemo fitMemo_;    // of the text shown
    FitMemo aheadMemo_;  // of the upcoming text, until it is shown
    std::string upcoming_;
    Color caretColor_ = Color::White();
    // Where the glyphs of a text may put ink, from the top-left of the rectangle they were laid
    // out in (painter space, y down), that rectangle's size and the direction laid out in.
    struct Ink {
        PaintRect box;
        float width = 0, height = 0;
        bool rightToLeft = false;
    };
    static std::optional<Ink> InkOf(const Painter& painter, const PaintRect& rect);
    // Of the text as the last paint drew it, and of the upcoming text as readied; nothing
    // when the painter could not tell. A change from one to the other repaints only the two.
    std::optional<Ink> shownInk_;
    std::optional<Ink> upcomingInk_;
    // Marks the area of the shown text's ink and the upcoming one's, or, when either is not
    // known for the rectangle the text has now, the whole rectangle and a margin.
    void InvalidateInks();
    void Restyled();  // a style change: what was readied no longer holds; repaints
};

}  // namespace tally
