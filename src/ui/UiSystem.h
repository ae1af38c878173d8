#pragma once
// UiSystem: the toolkit's share of the frame. As a frame stage it
//   - OnInput: delivers queued pointer, key and text input: a pointer down hit-tests from the
//     topmost painted graphic down; the first raycast-target graphic under the point takes the
//     tap (so a dialog drawn over the grid takes it, even where it has no button), and the
//     nearest selectable on that graphic's element or its ancestors gets it;
//   - OnAfterLateUpdate: lays out every active element (anchors and offsets, grid layouts) in
//     a screen of the display's size, then paints, in tree order (later siblings on top),
//     when something changed since the last paint or when forced.
// Window coordinates of input are layout units from the top-left, y down. UI thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/FrameLoop.h"
#include "engine/Geometry.h"
#include "platform/Keyboard.h"

namespace tally {

class Screen;
class Painter;
class Selectable;
class InputField;
class Graphic;

struct PointerEvent {
    enum class Type { Down, Up, Move, Cancel };
    Type type = Type::Down;
    Vec2 position;  // layout units from the window's top-left, y down
};

class UiSystem : public IFrameStage {
public:
    UiSystem(Screen& screen, KeyboardState& keyboard);

    // Input from the window backend or a test script, delivered at the next frame.
    void QueuePointer(PointerEvent event);
    void QueueTap(Vec2 position);  // a down and an up at the same place
    void QueueKey(Key key, bool pressed);
    void QueueText(std::string text);  // committed text from typing, the IME or a paste

    // The painter of the next paint, and the size of the screen in layout units.
    void SetPainter(Painter* painter) { painter_ = painter; }
    void SetScreenSize(Vec2 size);
    Vec2 ScreenSize() const { return size_; }
    // Asks the backend to show or hide the on-screen keyboard when a field gains/loses focus.
    std::function<void(bool show)> onKeyboardRequest;
    // Called after each paint (the window presents the image).
    std::function<void()> onPainted;

    void LayoutNow();
    void PaintNow();
    // The selectable a tap at `position` would reach, or null (for tests and debugging).
    Selectable* HitTest(Vec2 position);
    InputField* FocusedField() const { return focused_; }
    long PaintCount() const { return paintCount_; }

    void OnInput() override;
    void OnAfterLateUpdate() override;
    void OnEndOfFrame() override;

private:
    Screen* screen_;
    KeyboardState* keyboard_;
    Painter* painter_ = nullptr;
    Vec2 size_{390, 844};
    std::vector<PointerEvent> pointers_;
    std::vector<std::pair<Key, bool>> keys_;
    std::vector<std::string> texts_;
    Selectable* pressed_ = nullptr;
    Selectable* hovered_ = nullptr;
    InputField* focused_ = nullptr;
    long paintCount_ = 0;
};

// Adds Image, Text, Button, Toggle, InputField, OpacityGroup and GridLayout to the registry.
class ComponentRegistry;
void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace tally
