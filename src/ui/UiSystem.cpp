#include "ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/Dispatcher.h"
#include "engine/Element.h"
#include "engine/Screen.h"
#include "platform/Platform.h"
#include "ui/Graphic.h"
#include "ui/GridLayout.h"
#include "ui/InputField.h"
#include "ui/OpacityGroup.h"
#include "ui/Painter.h"
#include "ui/Selectable.h"

namespace tally {

namespace {

OpacityGroup* ActiveGroup(const Element& element) {
    auto* group = element.GetComponent<OpacityGroup>();
    return group && group->IsActiveAndEnabled() ? group : nullptr;
}

// The nearest active, enabled selectable on `element` or its ancestors.
Selectable* SelectableFor(Element* element) {
    for (Element* e = element; e; e = e->Parent())
        for (const auto& c : e->Components())
            if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->IsActiveAndEnabled())
                return s;
    return nullptr;
}

// Every toolkit alive, for UiSystem::Of: one per screen, seldom more than one. Each runs on
// its own UI thread; tests may run several apps on threads of their own.
std::mutex toolkitsMutex;
std::vector<UiSystem*> toolkits;

}  // namespace

UiSystem::UiSystem(Screen& screen, KeyboardState& keyboard)
    : screen_(&screen), keyboard_(&keyboard) {
    std::lock_guard lock(toolkitsMutex);
    toolkits.push_back(this);
}

UiSystem::~UiSystem() {
    for (Selectable* s : {pressed_, hovered_, static_cast<Selectable*>(focused_)})
        if (s) s->tracker_ = nullptr;
    for (Graphic* g : preparations_) g->preparer_ = nullptr;
    std::lock_guard lock(toolkitsMutex);
    std::erase(toolkits, this);
}

UiSystem* UiSystem::Of(const Screen& screen) {
    std::lock_guard lock(toolkitsMutex);
    for (UiSystem* ui : toolkits)
        if (ui->screen_ == &screen) return ui;
    return nullptr;
}

void UiSystem::PrepareSoon(Graphic& graphic) {
    if (graphic.preparer_) return;
    graphic.preparer_ = this;
    preparations_.push_back(&graphic);
}

void UiSystem::ForgetPreparation(Graphic& graphic) {
    std::erase(preparations_, &graphic);
    graphic.preparer_ = nullptr;
}

void UiSystem::RunPreparations() {
    if (preparations_.empty()) return;
    std::vector<Graphic*> due;
    due.swap(preparations_);
    for (Graphic* g : due) g->preparer_ = nullptr;
    if (!painter_) return;
    for (Graphic* g : due) {
        // Laid out and shown: its place is the one the last layout gave it.
        const Element& element = g->GetElement();
        const Rect& r = element.WorldRect();
        if (!g->IsActiveAndEnabled() || !g->Shown() || element.IsDestroyed() ||
            !(r.width > 0 && r.height > 0))
            continue;
        g->Prepare(*painter_, PaintRect{r.x, size_.y - r.yMax(), r.width, r.height});
    }
}

void UiSystem::QueuePointer(PointerEvent event) {
    inputs_.emplace_back(event);
    WakeLoop();
}

void UiSystem::QueueTap(Vec2 position) {
    // A finger: down, up, and gone (no hover is left behind).
    inputs_.emplace_back(PointerEvent{PointerEvent::Type::Down, position});
    inputs_.emplace_back(PointerEvent{PointerEvent::Type::Up, position});
    inputs_.emplace_back(PointerEvent{PointerEvent::Type::Cancel, position});
    WakeLoop();
}

void UiSystem::QueueKey(Key key, bool pressed) {
    inputs_.emplace_back(KeyInput{key, pressed});
    WakeLoop();
}

void UiSystem::QueueText(std::string text) {
    if (text.empty()) return;
    inputs_.emplace_back(std::move(text));
    WakeLoop();
}

void UiSystem::WakeLoop() {
    // Queued input waits for OnInput, so a frame is requested to make that happen.
    screen_->Context().dispatcher.RequestFrame();
}

void UiSystem::SetScreenSize(Vec2 size) {
    if (size_ == size) return;
    size_ = size;
    screen_->Invalidate();
}

// ---- input ----

void UiSystem::OnInput() {
    SyncFocus();
    // The queue is moved out first, so input queued by a handler waits for the next OnInput
    // instead of changing the vector being walked.
    auto inputs = std::move(inputs_);
    inputs_.clear();
    if (!inputs.empty()) WakeLoop();  // one more frame for what reacts to it a frame later
    for (const auto& input : inputs) {
        if (const auto* pointer = std::get_if<PointerEvent>(&input)) {
            LayoutNow();  // the previous event may have changed the tree
            SyncFocus();
            HandlePointer(*pointer);
        } else if (const auto* key = std::get_if<KeyInput>(&input)) {
            HandleKey(*key);
        } else if (const auto* text = std::get_if<std::string>(&input)) {
            // An earlier event in the same batch may have ended or moved the focus.
            SyncFocus();
            if (focused_) focused_->InsertText(*text);
        }
    }
}

void UiSystem::HandlePointer(const PointerEvent& event) {
    using Type = PointerEvent::Type;
    switch (event.type) {
        case Type::Move:
            if (pressed_) pressed_->OnPointerAt(event.position);
            SetHovered(HitTest(event.position));
            break;
        case Type::Down: {
            Selectable* target = HitTest(event.position);
            SetHovered(target);
            // A tap anywhere but the field being edited ends the edit.
            if (focused_ && focused_ != target) {
                SetFocus(nullptr);  // end-of-edit handlers may change the tree
                LayoutNow();
                // The first target may have been hidden, moved or destroyed by those handlers, so
                // it is looked up afresh.
                target = HitTest(event.position);
                SetHovered(target);
            }
            SetPressed(target);
            if (target && target == pressed_) {
                target->OnPointerDown();
                // OnPointerDown may disable or destroy the target, in which case Forget has
                // cleared pressed_. Only the pointer value is compared before the target is used
                // again.
                if (pressed_ == target) target->OnPointerAt(event.position);
            }
            break;
        }
        case Type::Up: {
            Selectable* target = HitTest(event.position);
            if (Selectable* p = pressed_) {
                // Cleared before the call, so the system holds no press on an object that its own
                // tap handler may destroy.
                SetPressed(nullptr);
                // It counts as a tap only when the release lands on the selectable that took the
                // press.
                p->OnPointerUp(target == p);  // may deactivate or destroy things
                LayoutNow();
                SyncFocus();
            }
            // Hit tested again because the tap may have changed what lies under the pointer.
            SetHovered(HitTest(event.position));
            break;
        }
        case Type::Cancel:
            if (Selectable* p = pressed_) {
                SetPressed(nullptr);
                // A cancelled press is never a tap, wherever the pointer was.
                p->OnPointerUp(false);
            }
            SetHovered(nullptr);
            break;
    }
}

// The shared key state is updated for every key, focused field or not. Only presses go on to edit
// the field; releases stop at the check below.
void UiSystem::HandleKey(const KeyInput& input) {
    if (input.pressed)
        keyboard_->Press(input.key);
    else
        keyboard_->Release(input.key);
    SyncFocus();
    if (!input.pressed || !focused_) return;
    switch (input.key) {
        case Key::Backspace:
            focused_->Backspace();
            break;
        case Key::Delete:
            focused_->DeleteForward();
            break;
        case Key::Left:
            focused_->MoveCaretLeft();
            break;
        case Key::Right:
            focused_->MoveCaretRight();
            break;
        case Key::Home:
            focused_->MoveCaretHome();
            break;
        case Key::End:
            focused_->MoveCaretEnd();
            break;
        case Key::Enter:
        case Key::Escape:
            // Both keys end the edit the same way, through EndEdit in SetFocus.
            SetFocus(nullptr);
            break;
        default:
            break;
    }
}

void UiSystem::SetHovered(Selectable* selectable) {
    if (hovered_ == selectable) return;
    Selectable* old = hovered_;
    hovered_ = selectable;
    // Tracking is settled before any callback runs, so a selectable disabled inside one can still
    // report to Forget.
    Track(selectable);
    Untrack(old);
    if (old) old->OnPointerExit();
    // The exit handler may have disabled or destroyed the new selectable; hovered_ then no longer
    // matches and it must not be touched.
    if (selectable && hovered_ == selectable) selectable->OnPointerEnter();
}

// Only moves the pointer and its tracking; the callers send the down and up events themselves.
void UiSystem::SetPressed(Selectable* selectable) {
    Selectable* old = pressed_;
    pressed_ = selectable;
    Track(selectable);
    Untrack(old);
}

void UiSystem::SetFocus(InputField* field) {
    if (focused_ == field) return;
    layoutDue_ = true;
    InputField* old = focused_;
    focused_ = field;
    Track(field);
    Untrack(old);
    if (old) old->EndEdit();  // raises OnEndEdit: handlers may change anything
    if (field && focused_ == field && !field->IsFocused()) field->Focus();
    if (focused_ && !focused_->IsFocused()) {  // it refused focus (not interactable)
        InputField* refused = focused_;
        focused_ = nullptr;
        Untrack(refused);
    }
    if ((old != nullptr) != (focused_ != nullptr) || focused_)
        if (onKeyboardRequest) onKeyboardRequest(focused_ != nullptr);
}

void UiSystem::SyncFocus() {
    if (focused_ && !focused_->IsFocused()) SetFocus(nullptr);  // ended from code
    // focusedInTree_ is noted by LayoutElement: a field that says it is focused although this
    // system does not hold it. It replaces the current field, whose edit ends in SetFocus.
    if (focusedInTree_ && focusedInTree_ != focused_ && focusedInTree_->IsFocused()) {
        InputField* field = focusedInTree_;
        focusedInTree_ = nullptr;
        SetFocus(field);  // focused from code
    }
    focusedInTree_ = nullptr;
}

void UiSystem::Track(Selectable* selectable) {
    if (selectable) selectable->tracker_ = this;
}

void UiSystem::Untrack(Selectable* selectable) {
    // Callers must change the member first. A button that is released but still hovered, for
    // example, keeps its tracker_ because hovered_ still points to it.
    if (selectable && selectable != pressed_ && selectable != hovered_ && selectable != focused_)
        selectable->tracker_ = nullptr;
}

// May run from the selectable's destructor, so it calls nothing on it and only clears pointers.
void UiSystem::Forget(Selectable& selectable) {
    bool hadFocus = focused_ == &selectable;
    if (pressed_ == &selectable) pressed_ = nullptr;
    if (hovered_ == &selectable) hovered_ = nullptr;
    if (hadFocus) focused_ = nullptr;
    if (focusedInTree_ == &selectable) focusedInTree_ = nullptr;
    selectable.tracker_ = nullptr;
    if (hadFocus && onKeyboardRequest) onKeyboardRequest(false);
}

// ---- hit testing ----

Graphic* UiSystem::RaycastGraphic(Vec2 position) {
    // In a window 600 high, a tap at y = 100 becomes layout y = 500.
    Vec2 point{position.x, size_.y - position.y};  // window (y down) to layout (y up)
    const auto& roots = screen_->Roots();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        if (Graphic* g = RaycastElement(**it, point)) return g;
    return nullptr;
}

// Reverse paint order: later siblings and children (drawn on top) first, then the element.
Graphic* UiSystem::RaycastElement(Element& element, Vec2 point) {
    // An inactive element takes its whole branch out of hit testing.
    if (!element.ActiveSelf() || element.IsDestroyed()) return nullptr;
    if (OpacityGroup* group = ActiveGroup(element); group && !group->BlocksRaycasts())
        return nullptr;
    const auto& children = element.Children();
    // Children are tried before the element's own rectangle is checked, so a child that sticks out
    // of its parent can still be hit.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (Graphic* g = RaycastElement(**it, point)) return g;
    if (!element.WorldRect().Contains(point)) return nullptr;
    const auto& comps = element.Components();
    for (auto it = comps.rbegin(); it != comps.rend(); ++it)
        if (auto* g = dynamic_cast<Graphic*>(it->get()))
            if (g->RaycastTarget() && g->Shown() && g->IsActiveAndEnabled()) return g;
    return nullptr;
}

// The topmost raycast target decides alone. If neither it nor its ancestors hold an active
// selectable, the result is null, even when a button lies underneath.
Selectable* UiSystem::HitTest(Vec2 position) {
    Graphic* g = RaycastGraphic(position);
    return g ? SelectableFor(&g->GetElement()) : nullptr;
}

// ---- layout and paint ----

void UiSystem::SetKeyboardInset(float height) {
    height = std::clamp(height, 0.f, size_.y);
    if (keyboardInset_ == height) return;
    keyboardInset_ = height;
    screen_->Invalidate();
}

void UiSystem::LayoutNow() {
    // The first pass places everything with the current lift. If the focused field then needs
    // another lift, the second pass places everything again with it.
    for (int pass = 0; pass < 2; ++pass) {
        Rect screenRect{0, lift_, size_.x, size_.y};
        for (const auto& root : screen_->Roots()) LayoutElement(*root, screenRect, false);
        // A little air between the field and the keyboard's top edge.
        constexpr float kMargin = 8;
        float wanted = 0;
        if (focused_ && keyboardInset_ > 0) {
            // Subtracting the lift gives the field's bottom as it would be unlifted, so the result
            // does not feed on itself. With an inset of 300 and a bottom at 100, the lift is 300 +
            // 8 - 100 = 208; a bottom at 400 needs none.
            float bottom = focused_->GetElement().WorldRect().y - lift_;
            wanted = std::clamp(keyboardInset_ + kMargin - bottom, 0.f, keyboardInset_);
        }
        if (wanted == lift_) return;
        lift_ = wanted;
        screen_->Invalidate();
    }
}

void UiSystem::LayoutElement(Element& element, const Rect& parentRect, bool placedByParent) {
    if (!element.ActiveSelf() || element.IsDestroyed()) return;
    // Children of an active grid already got their rectangles from Arrange, and placing them here
    // would overwrite those.
    if (!placedByParent) element.SetWorldRect(element.Transform().Place(parentRect));
    auto* field = element.GetComponent<InputField>();
    if (field && field->IsFocused() && field != focused_) focusedInTree_ = field;
    auto* grid = element.GetComponent<GridLayout>();
    bool arranged = grid && grid->IsActiveAndEnabled();
    if (arranged) grid->Arrange(element.WorldRect());
    for (const auto& child : element.Children())
        LayoutElement(*child, element.WorldRect(), arranged);
}

void UiSystem::PaintNow() {
    // An empty list stands for the whole window.
    PaintAreas({});
}

void UiSystem::PaintAreas(const std::vector<Rect>& areas) {
    if (!painter_) return;
    areas_.clear();
    paintedAreas_.clear();
    for (const Rect& area : areas) {
        // Whole layout units, so the area's edges fall on the same pixels in every paint.
        float x0 = std::floor(area.x), y0 = std::floor(area.y);
        float x1 = std::ceil(area.xMax()), y1 = std::ceil(area.yMax());
        areas_.push_back(Rect{x0, y0, x1 - x0, y1 - y0});
        paintedAreas_.push_back(PaintRect{x0, size_.y - y1, x1 - x0, y1 - y0});
    }
    if (areas_.empty())
        painter_->Begin(background_);
    else
        painter_->BeginAreas(background_, paintedAreas_);
    // A screen over the whole window with an opaque background (the mixer, the settings)
    // hides every screen under it: the paint starts with the topmost such one.
    if (paintListRevision_ != screen_->TreeRevision()) BuildPaintList();
    std::size_t first = paintRoots_.size();
    while (first > 0 && !CoversScreen(paintRoots_[first - 1])) --first;
    for (std::size_t i = first > 0 ? first - 1 : 0; i < paintRoots_.size(); ++i)
        PaintNode(paintRoots_[i], 1.f);
    painter_->End();
    ++paintCount_;
    if (!areas_.empty()) ++areaPaintCount_;
    if (onPainted) onPainted();
}

bool UiSystem::CoversScreen(std::size_t rootNode) const {
    const PaintListNode& node = paintList_[rootNode];
    const Element& root = *node.element;
    if (!root.ActiveSelf() || root.IsDestroyed()) return false;
    const float opacity = node.GroupAlpha();
    const Rect& r = root.WorldRect();
    if (!(opacity >= 1) || r.x > 0 || r.y > 0 || r.xMax() < size_.x || r.yMax() < size_.y)
        return false;
    for (std::size_t i = node.graphics; i < node.graphics + node.graphicCount; ++i)
        if (paintGraphics_[i]->IsActiveAndEnabled() && paintGraphics_[i]->CoversRect(opacity))
            return true;
    return false;
}

bool UiSystem::InPaintArea(const Rect& r) const {
    if (areas_.empty()) return true;
    // The comparisons are strict, so rectangles that merely touch do not overlap.
    for (const Rect& a : areas_)
        if (r.x < a.xMax() && a.x < r.xMax() && r.y < a.yMax() && a.y < r.yMax()) return true;
    return false;
}

float UiSystem::PaintListNode::GroupAlpha() const {
    return group && group->IsActiveAndEnabled() ? group->Alpha() : 1.f;
}

void UiSystem::BuildPaintList() {
    paintList_.clear();
    paintGraphics_.clear();
    paintRoots_.clear();
    for (const auto& root : screen_->Roots()) {
        paintRoots_.push_back(paintList_.size());
        AddToPaintList(*root);
    }
    paintListRevision_ = screen_->TreeRevision();
}

void UiSystem::AddToPaintList(Element& element) {
    const std::size_t index = paintList_.size();
    PaintListNode node;
    node.element = &element;
    node.group = element.GetComponent<OpacityGroup>();
    node.graphics = static_cast<std::uint32_t>(paintGraphics_.size());
    for (const auto& c : element.Components())
        if (auto* g = dynamic_cast<Graphic*>(c.get())) paintGraphics_.push_back(g);
    node.graphicCount = static_cast<std::uint32_t>(paintGraphics_.size()) - node.graphics;
    paintList_.push_back(node);
    for (const auto& child : element.Children()) AddToPaintList(*child);
    paintList_[index].end = static_cast<std::uint32_t>(paintList_.size());
}

std::size_t UiSystem::PaintNode(std::size_t index, float opacity) {
    const PaintListNode& node = paintList_[index];
    Element& element = *node.element;
    if (!element.ActiveSelf() || element.IsDestroyed()) return node.end;
    opacity *= node.GroupAlpha();
    if (opacity <= 0) return node.end;
    const Rect& r = element.WorldRect();
    if (r.width > 0 && r.height > 0 && InPaintArea(r)) {
        PaintRect rect{r.x, size_.y - r.yMax(), r.width, r.height};
        for (std::size_t i = node.graphics; i < node.graphics + node.graphicCount; ++i) {
            Graphic* g = paintGraphics_[i];
            if (g->Shown() && g->IsActiveAndEnabled()) g->Paint(*painter_, rect, opacity);
        }
    }
    for (std::size_t child = index + 1; child < node.end;) child = PaintNode(child, opacity);
    return node.end;
}

void UiSystem::OnAfterLateUpdate() {
    PaintIfChanged();
    RunPreparations();
}

void UiSystem::PaintIfChanged() {
    double now = screen_->GetPlatform().clock.RealtimeSinceStartup();
    if (minPaintInterval_ > 0 && painter_ && (forcePaint_ || screen_->IsInvalidated()) &&
        now < lastPaintTime_ + minPaintInterval_) {
        // Painted a moment ago: the change waits for the display's next frame.
        screen_->Context().dispatcher.WakeAt(lastPaintTime_ + minPaintInterval_);
        SyncFocus();
        return;
    }
    auto changed = screen_->ConsumeInvalidationAreas();
    if (!changed && !forcePaint_) {
        SyncFocus();
        return;
    }
    // Only graphics changed (a text, a color): repaint their areas; anything else, all of it.
    std::vector<Rect> areas = !forcePaint_ && changed ? *changed : std::vector<Rect>();
    // Graphics alone place nothing: the last layout stands unless the tree changed since (an
    // element or component came, went or was switched), or a field has the focus (the screen
    // may be lifted above the keyboard). Everything else that moves an element (its rect, a
    // grid's cells, the screen's size, the keyboard) invalidates the whole screen.
    if (areas.empty() || layoutDue_ || focused_ || laidOutRevision_ != screen_->TreeRevision()) {
        LayoutNow();
        laidOutRevision_ = screen_->TreeRevision();
        layoutDue_ = false;
    }
    SyncFocus();
    if (!painter_) {
        forcePaint_ = true;  // paint as soon as a painter arrives
        return;
    }
    forcePaint_ = false;
    lastPaintTime_ = now;
    PaintAreas(areas);
}

void UiSystem::OnEndOfFrame() {
    // Runs at the end of the frame, so this frame's key changes stay readable until then.
    keyboard_->EndFrame();
}

}  // namespace tally
