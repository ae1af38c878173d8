#include "ui/Selectable.h"

#include <algorithm>
#include <boost/json.hpp>

#include "engine/Dispatcher.h"
#include "engine/Fields.h"
#include "engine/Screen.h"
#include "platform/Platform.h"
#include "ui/Graphic.h"
#include "ui/OpacityGroup.h"
#include "ui/UiSystem.h"

namespace tally {

Selectable::~Selectable() {
    if (tracker_) tracker_->Forget(*this);
}

void Selectable::SetColors(const ColorBlock& colors) {
    if (colors_ == colors) return;
    colors_ = colors;
    ApplyState(true);
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
    if (targetGraphic_ == graphic) return;
    // The graphic being let go returns to an untinted look, otherwise it would keep the last state
    // color.
    if (targetGraphic_) targetGraphic_->SetTint(Color::White());
    targetGraphic_ = graphic;
    ApplyState(true);
}

void Selectable::SetInteractable(bool value) {
    if (interactable_ == value) return;
    interactable_ = value;
    ApplyState(false);
}

bool Selectable::IsInteractable() const {
    if (!interactable_) return false;
    // Asked every frame; the groups above are looked at again only after one changed.
    if (groupsRevision_ != OpacityGroup::InteractableRevision()) {
        groupsRevision_ = OpacityGroup::InteractableRevision();
        groupsAllowInput_ = GroupsAllowInput();
    }
    return groupsAllowInput_;
}

bool Selectable::GroupsAllowInput() const {
    for (const Element* e = &GetElement(); e; e = e->Parent())
        for (const auto& c : e->Components())
            if (auto* group = dynamic_cast<const OpacityGroup*>(c.get()))
                if (group->IsActiveAndEnabled() && !group->Interactable()) return false;
    return true;
}

// The order of the tests is the priority. A press shows only while the pointer is also over the
// selectable: dragging off it falls through to selected or normal, and coming back shows pressed
// again.
SelectionState Selectable::State() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pressed_ && hovered_) return SelectionState::Pressed;
    if (selected_) return SelectionState::Selected;
    if (hovered_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

Color Selectable::TargetTint(SelectionState state) const {
    Color c = colors_.normalColor;
    switch (state) {
        case SelectionState::Normal:
            c = colors_.normalColor;
            break;
        case SelectionState::Highlighted:
            c = colors_.highlightedColor;
            break;
        case SelectionState::Pressed:
            c = colors_.pressedColor;
            break;
        case SelectionState::Selected:
            c = colors_.selectedColor;
            break;
        case SelectionState::Disabled:
            c = colors_.disabledColor;
            break;
    }
    return c * colors_.colorMultiplier;
}

void Selectable::OnPointerEnter() {
    hovered_ = true;
    ApplyState(false);
}

void Selectable::OnPointerExit() {
    hovered_ = false;
    ApplyState(false);
}

void Selectable::OnPointerDown() {
    pressed_ = true;
    ApplyState(false);
}

void Selectable::OnPointerUp(bool inside) {
    bool wasPressed = pressed_;
    pressed_ = false;
    ApplyState(false);
    // The tap comes last because its handler may disable or destroy this object, so no member is
    // touched after it.
    if (inside && wasPressed && IsActiveAndEnabled() && IsInteractable()) OnTap();
}

void Selectable::OnSelect() {
    selected_ = true;
    ApplyState(false);
}

void Selectable::OnDeselect() {
    selected_ = false;
    ApplyState(false);
}

void Selectable::Configure(Fields& fields) {
    // The element's own graphic is the default only when the field is absent.
    if (fields.Has("targetGraphic"))
        targetGraphic_ = fields.Ref<Graphic>("targetGraphic");
    else
        targetGraphic_ = GetElement().GetComponent<Graphic>();
    interactable_ = fields.Bool("interactable", interactable_);
    const auto* raw = fields.Raw("colors");
    if (!raw) return;
    const auto* o = raw->if_object();
    if (!o) {
        fields.Warn("colors", "expected an object of state colors");
        return;
    }
    Fields sub(fields.GetScreen(), fields.Self(), *o, fields.File());
    colors_.normalColor = sub.ColorValue("normal", colors_.normalColor);
    colors_.highlightedColor = sub.ColorValue("highlighted", colors_.highlightedColor);
    colors_.pressedColor = sub.ColorValue("pressed", colors_.pressedColor);
    colors_.selectedColor = sub.ColorValue("selected", colors_.selectedColor);
    colors_.disabledColor = sub.ColorValue("disabled", colors_.disabledColor);
    // Values are held between 1 and 5, so 0.5 becomes 1.
    colors_.colorMultiplier =
        std::clamp(sub.Float("colorMultiplier", colors_.colorMultiplier), 1.f, 5.f);
    colors_.fadeDuration = std::max(0.f, sub.Float("fadeDuration", colors_.fadeDuration));
}

void Selectable::OnEnable() {
    ApplyState(true);
}

void Selectable::OnDisable() {
    hovered_ = pressed_ = selected_ = false;
    // The flags were just cleared, so the UI system must drop its pointers too, or the two would
    // disagree after a later enable.
    if (tracker_) tracker_->Forget(*this);
    if (targetGraphic_) targetGraphic_->SetTint(Color::White());
    fadeFrom_ = fadeTo_ = Color::White();
}

void Selectable::ApplyState(bool instant) {
    Color target = TargetTint(State());
    if (!targetGraphic_) {
        // With nothing to tint, the target is still recorded so LateUpdate finds no difference.
        fadeFrom_ = fadeTo_ = target;
        return;
    }
    double now = GetPlatform().clock.RealtimeSinceStartup();
    if (instant || colors_.fadeDuration <= 0) {
        fadeFrom_ = fadeTo_ = target;
        fadeStart_ = now;
        targetGraphic_->SetTint(target);
        return;
    }
    // A fade already heading for this color keeps its start time; restarting it on every call
    // would delay its end.
    if (target == fadeTo_) return;
    // Starting from the tint shown now lets an interrupted fade turn round without a jump.
    fadeFrom_ = targetGraphic_->GetTint();
    fadeTo_ = target;
    fadeStart_ = now;
}

void Selectable::LateUpdate() {
    // A state can change without a call here (an enclosing group turned non-interactable).
    if (TargetTint(State()) != fadeTo_) ApplyState(false);
    if (!targetGraphic_) return;
    double now = GetPlatform().clock.RealtimeSinceStartup();
    // With a duration of 0.1, 0.025 seconds after the start gives t = 0.25. A zero duration goes
    // straight to 1 and avoids the division.
    float t =
        colors_.fadeDuration <= 0
            ? 1.f
            : static_cast<float>(std::clamp((now - fadeStart_) / colors_.fadeDuration, 0.0, 1.0));
    targetGraphic_->SetTint(t >= 1 ? fadeTo_ : Lerp(fadeFrom_, fadeTo_, t));
    if (t < 1) GetDispatcher().RequestFrame();  // the fade goes on next frame
}

}  // namespace tally
