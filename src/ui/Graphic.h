#pragma once
// Graphic: a drawable UI item with a tint color (an image or a text element). Setting the
// color replaces the whole color, alpha included. What is drawn is
// color x the selectable's state tint x the opacity of enclosing groups.
// A graphic that is a raycast target takes taps over its rectangle (see UiSystem).
#include "engine/Component.h"
#include "engine/Geometry.h"
#include "ui/Painter.h"

namespace tally {

class UiSystem;

class Graphic : public Component {
public:
    ~Graphic() override;  // a preparation still asked for is forgotten
    Color GetColor() const { return color_; }
    void SetColor(Color color);
    // The tint a selectable (button, toggle) puts on its target graphic; white by default.
    Color GetTint() const { return tint_; }
    void SetTint(Color tint);
    bool RaycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool value) { raycastTarget_ = value; }
    // Whether it paints and takes taps at all (the "shown" flag of an image).
    bool Shown() const { return shown_; }
    void SetShown(bool shown);

    // Paints into `rect` (painter space) with the opacity of enclosing groups.
    virtual void Paint(Painter& painter, const PaintRect& rect, float opacity) = 0;
    // Whether, painted with `opacity`, it covers every point of its rectangle with a fully
    // opaque color, so nothing painted before it there can show.
    virtual bool CoversRect(float opacity) const {
        (void)opacity;
        return false;
    }
    // Readies, outside a paint, what a coming paint of it will draw (a text shapes the text
    // it is about to show), in `rect` as the last layout placed it. See PrepareSoon().
    virtual void Prepare(Painter& painter, const PaintRect& rect) { (void)painter, (void)rect; }

protected:
    // Reads "color", "raycastTarget", "shown".
    void Configure(Fields& fields) override;
    Color DrawColor(float opacity) const;
    // Something this graphic shows changed: the screen paints again at the end of the frame.
    void Invalidate() const;
    // Asks for Prepare() at the end of this frame (after the frame's paint, if it paints), or
    // of the next one when asked between frames. Nothing is painted for it.
    void PrepareSoon();

private:
    Color color_ = Color::White();
    Color tint_ = Color::White();
    bool raycastTarget_ = true;
    bool shown_ = true;
    friend class UiSystem;
    UiSystem* preparer_ = nullptr;  // the toolkit that is to call Prepare()
};

}  // namespace tally
