#include "ui/Graphic.h"

#include "engine/Fields.h"
#include "engine/Screen.h"
#include "ui/UiSystem.h"

namespace tally {

Graphic::~Graphic() {
    if (preparer_) preparer_->ForgetPreparation(*this);
}

void Graphic::PrepareSoon() {
    if (preparer_) return;  // asked already
    if (UiSystem* ui = UiSystem::Of(GetScreen())) ui->PrepareSoon(*this);
}

void Graphic::SetColor(Color color) {
    if (color_ == color) return;
    color_ = color;
    Invalidate();
}

void Graphic::SetTint(Color tint) {
    if (tint_ == tint) return;
    tint_ = tint;
    Invalidate();
}

void Graphic::SetShown(bool shown) {
    if (shown_ == shown) return;
    shown_ = shown;
    Invalidate();
}

void Graphic::Configure(Fields& fields) {
    color_ = fields.ColorValue("color", color_);
    raycastTarget_ = fields.Bool("raycastTarget", raycastTarget_);
    shown_ = fields.Bool("shown", shown_);
}

Color Graphic::DrawColor(float opacity) const {
    Color c = color_ * tint_;
    c.a *= opacity;
    return c;
}

void Graphic::Invalidate() const {
    // Only this graphic's own place needs painting again; a little margin covers glyphs and
    // antialiased edges that reach past the rectangle.
    constexpr float kMargin = 8;
    const Rect& r = GetElement().WorldRect();
    GetScreen().InvalidateRect(
        {r.x - kMargin, r.y - kMargin, r.width + 2 * kMargin, r.height + 2 * kMargin});
}

}  // namespace tally
