#pragma once
// What the UI tests share to drive the real screens as a user would: a tap in the middle of an
// element, through hit testing, and the frame stage that ends the keyboard's frame as the app's
// window does.
#include "engine/Element.h"
#include "engine/FrameLoop.h"
#include "platform/Keyboard.h"
#include "ui/UiSystem.h"

namespace tally::test {

// The middle of `element` as the last layout placed it, in window coordinates (y down).
inline Vec2 MiddleInWindow(UiSystem& ui, const Element& element) {
    ui.LayoutNow();
    const Rect& r = element.WorldRect();
    return {r.x + r.width / 2, ui.ScreenSize().y - (r.y + r.height / 2)};
}

// Queues a tap in the middle of `element`; the next frame delivers it.
inline void QueueTapOn(UiSystem& ui, const Element& element) {
    ui.QueueTap(MiddleInWindow(ui, element));
}

// Ends the keyboard's frame at the end of every frame, as the app's window does.
class FrameEnd : public IFrameStage {
public:
    explicit FrameEnd(KeyboardState& keyboard) : keyboard_(&keyboard) {}
    void OnEndOfFrame() override { keyboard_->EndFrame(); }

private:
    KeyboardState* keyboard_;
};

}  // namespace tally::test
