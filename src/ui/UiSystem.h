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
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/FrameLoop.h"
#include "engine/Geometry.h"
#include "platform/Keyboard.h"
#include "ui/Painter.h"

namespace tally {

class Screen;
class Painter;
class Selectable;
class InputField;
class Graphic;
class Element;
class OpacityGroup;

struct PointerEvent {
    enum class Type { Down, Up, Move, Cancel };
    Type type = Type::Down;
    Vec2 position;  // layout units from the window's top-left, y down
};

class UiSystem : public IFrameStage {
public:
    UiSystem(Screen& screen, KeyboardState& keyboard);
    ~UiSystem() override;
    // The toolkit that lays out and paints `screen`, or null.
    static UiSystem* Of(const Screen& screen);
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // Input from the window backend or a test script, delivered at the next frame (which each
    // asks for at once).
    void QueuePointer(PointerEvent event);
    void QueueTap(Vec2 position);  // a down and an up at the same place
    void QueueKey(Key key, bool pressed);
    void QueueText(std::string text);  // committed text from typing, the IME or a paste

    // The painter of the next paint, and the size of the screen in layout units.
    void SetPainter(Painter* painter) {
        painter_ = painter;
        RequestPaint();
    }
    void SetScreenSize(Vec2 size);
    Vec2 ScreenSize() const { return size_; }
    Screen& GetScreen() const { return *screen_; }
    // What the screen shows where no element paints.
    void SetBackground(Color color) {
        background_ = color;
        RequestPaint();
    }
    // Paints at most once per `seconds` (the display's frame interval; 0: no limit): a change
    // within that time of the last paint is painted by a frame the loop wakes for then.
    void SetMinPaintInterval(double seconds) { minPaintInterval_ = seconds; }
    // Paints at the end of the next frame even if nothing changed (a new window surface).
    void RequestPaint() {
        forcePaint_ = true;
        WakeLoop();
    }
    // The height (layout units, from the bottom) an on-screen keyboard covers; 0 when none. While
    // a focused field would sit under it, the whole screen is lifted just enough to show it.
    void SetKeyboardInset(float height);
    float KeyboardLift() const { return lift_; }
    // Asks the backend to show or hide the on-screen keyboard when a field gains/loses focus.
    std::function<void(bool show)> onKeyboardRequest;
    // Called after each paint (the window presents the image).
    std::function<void()> onPainted;

    void LayoutNow();
    void PaintNow();
    // The selectable a tap at `position` would reach, or null (for tests and debugging).
    Selectable* HitTest(Vec2 position);
    // The topmost raycast-target graphic under `position`, or null.
    Graphic* RaycastGraphic(Vec2 position);
    InputField* FocusedField() const { return focused_; }
    Selectable* PressedSelectable() const { return pressed_; }
    Selectable* HoveredSelectable() const { return hovered_; }
    // Ends the edit of the focused field, if any (as a tap on empty space would).
    void ClearFocus() { SetFocus(nullptr); }
    // A selectable that is disabled or destroyed calls this; the system drops every pointer
    // it holds to it.
    void Forget(Selectable& selectable);
    // Calls the graphic's Prepare() at the end of this frame (see Graphic::PrepareSoon);
    // a graphic that goes first is forgotten.
    void PrepareSoon(Graphic& graphic);
    void ForgetPreparation(Graphic& graphic);
    long PaintCount() const { return paintCount_; }
    // What the last paint drew, in layout units from the top-left, y down (whole units, none
    // overlapping another); empty: the whole screen. The window presents only these.
    const std::vector<PaintRect>& LastPaintedAreas() const { return paintedAreas_; }
    // Paints that redrew only the area of what changed.
    long AreaPaintCount() const { return areaPaintCount_; }

    void OnInput() override;
    void OnAfterLateUpdate() override;
    void OnEndOfFrame() override;

private:
    struct KeyInput {
        Key key;
        bool pressed;
    };
    using Input = std::variant<PointerEvent, KeyInput, std::string>;

    void WakeLoop();  // asks the frame loop for a frame
    void HandlePointer(const PointerEvent& event);
    void HandleKey(const KeyInput& key);
    void SetHovered(Selectable* selectable);
    void SetPressed(Selectable* selectable);
    void SetFocus(InputField* field);
    // Picks up a field focused or unfocused from code since the last look.
    void SyncFocus();
    void Track(Selectable* selectable);
    void Untrack(Selectable* selectable);
    void LayoutElement(Element& element, const Rect& parentRect, bool placedByParent);
    void PaintAreas(const std::vector<Rect>& areas);  // empty: the whole screen
    bool InPaintArea(const Rect& rect) const;
    // Whether the root (a node of the paint list) paints an opaque background over the whole
    // screen.
    bool CoversScreen(std::size_t rootNode) const;
    // The tree in paint order with each element's graphics, made again when the tree changed.
    void BuildPaintList();
    void AddToPaintList(Element& element);
    // Paints the node's element and what lies under it; returns the node after its subtree.
    std::size_t PaintNode(std::size_t index, float opacity);
    // Lays out and paints when something changed (OnAfterLateUpdate's first part).
    void PaintIfChanged();
    void RunPreparations();
    Graphic* RaycastElement(Element& element, Vec2 point);

    Screen* screen_;
    KeyboardState* keyboard_;
    Painter* painter_ = nullptr;
    Vec2 size_{390, 844};
    Color background_ = Color::Black();
    bool forcePaint_ = true;
    // The screen's tree as the last layout saw it, and whether something since (the focus)
    // asks for a layout even when only graphics changed.
    std::uint64_t laidOutRevision_ = ~std::uint64_t{0};
    bool layoutDue_ = true;
    std::vector<Input> inputs_;  // in arrival order: a tap, then typing, then a key
    Selectable* pressed_ = nullptr;
    Selectable* hovered_ = nullptr;
    InputField* focused_ = nullptr;
    InputField* focusedInTree_ = nullptr;  // found by the last layout pass
    long paintCount_ = 0;
    long areaPaintCount_ = 0;
    double minPaintInterval_ = 0;
    double lastPaintTime_ = -1e300;
    std::vector<Rect> areas_;  // the areas being painted (layout, y up); empty: everything
    std::vector<PaintRect> paintedAreas_;  // the same, y down, as the window shows them
    std::vector<Graphic*> preparations_;   // asked for since the last frame's paint
    // Every element of the screen in paint order (a node's subtree follows it up to `end`),
    // with its opacity group and its graphics, as of the tree's revision `paintListRevision_`.
    struct PaintListNode {
        Element* element = nullptr;
        OpacityGroup* group = nullptr;  // its first, switched on or not
        std::uint32_t end = 0;
        std::uint32_t graphics = 0;  // its first in paintGraphics_
        std::uint32_t graphicCount = 0;
        float GroupAlpha() const;  // its group's alpha, 1 when it has none switched on
    };
    std::vector<PaintListNode> paintList_;
    std::vector<Graphic*> paintGraphics_;
    std::vector<std::size_t> paintRoots_;
    std::uint64_t paintListRevision_ = ~std::uint64_t{0};
    float keyboardInset_ = 0;
    float lift_ = 0;  // how far the screen is lifted above the on-screen keyboard
};

// Adds Image, Text, Button, Toggle, InputField, OpacityGroup and GridLayout to the registry.
class ComponentRegistry;
void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace tally
