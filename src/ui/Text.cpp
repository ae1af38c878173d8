#include "ui/Text.h"

#include <algorithm>
#include <boost/json.hpp>

#include "engine/Fields.h"
#include "engine/Screen.h"
#include "ui/FieldReaders.h"
#include "ui/LayoutDirection.h"

namespace tally {

Text::Text() {
    SetRaycastTarget(false);
    RegisterAction("SetText", [this](const ActionArg& arg) {
        // An argument of another type is ignored.
        if (const auto* s = std::get_if<std::string>(&arg)) SetText(*s);
    });
}

void Text::SetText(std::string text) {
    if (text_ == text) return;
    text_ = std::move(text);
    if (caret_ && *caret_ > text_.size()) caret_ = text_.size();
    if (text_ != upcoming_) {
        upcomingInk_.reset();
        shownInk_.reset();  // what the next paint draws is not known before
        return Invalidate();
    }
    upcoming_.clear();
    InvalidateInks();
}

std::optional<Text::Ink> Text::InkOf(const Painter& painter, const PaintRect& rect) {
    std::optional<PaintRect> ink = painter.LastTextInk();
    if (!ink) return std::nullopt;
    return Ink{PaintRect{ink->x - rect.x, ink->y - rect.y, ink->width, ink->height}, rect.width,
               rect.height, LayoutDirection::RightToLeft()};
}

void Text::InvalidateInks() {
    const Rect& r = GetElement().WorldRect();
    auto fits = [&r](const std::optional<Ink>& ink) {
        return ink && ink->width == r.width && ink->height == r.height &&
               ink->rightToLeft == LayoutDirection::RightToLeft();
    };
    if (!fits(shownInk_) || !fits(upcomingInk_)) {
        shownInk_.reset();
        upcomingInk_.reset();
        return Invalidate();
    }
    // Painter space runs down from the rectangle's top; the screen's areas run up.
    for (const PaintRect& box : {shownInk_->box, upcomingInk_->box})
        GetScreen().InvalidateRect(
            {r.x + box.x, r.yMax() - box.y - box.height, box.width, box.height});
    shownInk_ = upcomingInk_;
    upcomingInk_.reset();
}

void Text::SetFont(std::string family) {
    if (style_.fontFamily == family) return;
    style_.fontFamily = std::move(family);
    Restyled();
}

void Text::SetFontSize(float size) {
    if (style_.fontSize == size) return;
    style_.fontSize = size;
    Restyled();
}

void Text::SetBold(bool bold) {
    if (style_.bold == bold) return;
    style_.bold = bold;
    Restyled();
}

void Text::SetAlignment(TextAnchor alignment) {
    if (style_.alignment == alignment) return;
    style_.alignment = alignment;
    Restyled();
}

void Text::SetWrap(bool wrap) {
    if (style_.wrap == wrap) return;
    style_.wrap = wrap;
    Restyled();
}

void Text::SetElide(bool elide) {
    if (style_.elide == elide) return;
    style_.elide = elide;
    Restyled();
}

void Text::SetFit(TextFitRule rule) {
    fit_ = rule;
    fitMemo_.valid = false;
    aheadMemo_.valid = false;
    Restyled();
}

void Text::Restyled() {
    upcomingInk_.reset();  // readied in the style before
    Invalidate();
}

bool Text::FitMemo::Matches(const std::string& t, const TextStyle& s, const PaintRect& rect) const {
    return valid && text == t && width == rect.width && height == rect.height &&
           style.fontFamily == s.fontFamily && style.fontSize == s.fontSize &&
           style.bold == s.bold && style.wrap == s.wrap && style.elide == s.elide &&
           style.alignment == s.alignment;
}

const TextFitResult& Text::FitInto(FitMemo& memo, const std::string& text, Painter& painter,
                                   const PaintRect& rect) {
    if (!memo.Matches(text, style_, rect)) {
        TextFitResult result = TextFit::Fit(painter, text, style_, fit_, rect.width, rect.height);
        memo = FitMemo{true, text, style_, rect.width, rect.height, result};
    }
    return memo.result;
}

const TextFitResult& Text::Fitted(Painter& painter, const PaintRect& rect) {
    // The text fitted ahead is now the one shown.
    if (!fitMemo_.Matches(text_, style_, rect) && aheadMemo_.Matches(text_, style_, rect))
        std::swap(fitMemo_, aheadMemo_);
    return FitInto(fitMemo_, text_, painter, rect);
}

void Text::SetUpcomingText(std::string text) {
    if (text == text_ || text == upcoming_) return;
    upcoming_ = std::move(text);
    upcomingInk_.reset();
    PrepareSoon();
}

void Text::Prepare(Painter& painter, const PaintRect& rect) {
    if (upcoming_.empty() || upcoming_ == text_ || caret_) return;
    TextStyle style = FitInto(aheadMemo_, upcoming_, painter, rect).style;
    if (LayoutDirection::RightToLeft()) style.alignment = LayoutDirection::Mirror(style.alignment);
    painter.PrepareText(rect, upcoming_, style);
    upcomingInk_ = InkOf(painter, rect);
}

void Text::SetCaret(std::optional<std::size_t> position, Color color) {
    if (position && *position > text_.size()) position = text_.size();
    if (caret_ == position && (!position || caretColor_ == color)) return;
    caret_ = position;
    caretColor_ = color;
    Restyled();
}

void Text::Configure(Fields& fields) {
    Graphic::Configure(fields);
    text_ = fields.String("text", text_);
    style_.fontFamily = fields.String("font", style_.fontFamily);
    float size = fields.Float("fontSize", style_.fontSize);
    // NaN fails this test as well, and a rejected size leaves the previous one in place.
    if (size > 0 && size < 1000)
        style_.fontSize = size;
    else
        fields.Warn("fontSize", "must be above 0");
    style_.bold = fields.Bool("bold", style_.bold);
    style_.alignment = ReadTextAnchor(fields, "alignment", style_.alignment);
    style_.wrap = fields.Bool("wrap", style_.wrap);
    style_.elide = fields.Bool("elide", style_.elide);
    if (const auto* fit = fields.Raw("fit")) {
        // A plain boolean only switches fitting on or off and keeps the current floor and line
        // limit; an object switches it on and replaces just the numbers it names.
        if (fit->is_bool()) {
            fit_.enabled = fit->as_bool();
        } else if (fit->is_object()) {
            fit_.enabled = true;
            const auto& rule = fit->as_object();
            if (const auto* v = rule.if_contains("minSize"); v && v->is_number())
                fit_.minSize = static_cast<float>(v->to_number<double>());
            if (const auto* v = rule.if_contains("lines"); v && v->is_number())
                fit_.lines = std::clamp(static_cast<int>(v->to_number<double>()), 1, 20);
        } else {
            fields.Warn("fit", "expected true, false or {\"minSize\": n, \"lines\": n}");
        }
    }
}

void Text::Paint(Painter& painter, const PaintRect& rect, float opacity) {
    Color c = DrawColor(opacity);
    if (!caret_) {
        if (c.a > 0 && !text_.empty()) {
            TextStyle style = Fitted(painter, rect).style;
            if (LayoutDirection::RightToLeft())
                style.alignment = LayoutDirection::Mirror(style.alignment);
            painter.DrawText(rect, text_, style, c);
            shownInk_ = InkOf(painter, rect);
        } else {
            shownInk_.reset();
        }
        return;
    }
    shownInk_.reset();
    // An edited line: one line, never elided, shifted left so the caret stays inside.
    TextStyle style = style_;
    style.wrap = false;
    style.elide = false;
    std::string_view all = text_;
    Vec2 full = painter.MeasureText(all, style, 0);
    Vec2 before = painter.MeasureText(all.substr(0, *caret_), style, 0);
    float lineHeight = painter.MeasureText("Ag", style, 0).y;
    int column = static_cast<int>(style.alignment) % 3;
    int row = static_cast<int>(style.alignment) / 3;
    float startX = rect.x;
    if (full.x <= rect.width) {
        if (column == 1) startX += (rect.width - full.x) / 2;
        if (column == 2) startX += rect.width - full.x;
    } else if (before.x > rect.width - 2) {
        startX -= before.x - (rect.width - 2);
    }
    float top = rect.y;
    if (row == 1) top += (rect.height - lineHeight) / 2;
    if (row == 2) top += rect.height - lineHeight;
    painter.PushClip(rect);
    if (c.a > 0 && !text_.empty()) {
        PaintRect line{startX, top, full.x + 4, lineHeight};
        style.alignment = TextAnchor::UpperLeft;
        painter.DrawText(line, all, style, c);
    }
    Color caretColor = caretColor_;
    caretColor.a *= opacity;
    float caretWidth = std::max(1.5f, style.fontSize / 12);
    painter.FillRect({startX + before.x, top + lineHeight * 0.08f, caretWidth, lineHeight * 0.84f},
                     caretColor);
    painter.PopClip();
}

}  // namespace tally
