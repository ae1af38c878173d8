#pragma once
// Selectable: the base of everything a tap can act on (Button, Toggle, InputField). It tints
// its target graphic with one of five state colors, fading over `fadeDuration` seconds of the
// real-time clock: normal, highlighted (pointer over it), pressed (pointer down on it),
// selected (it has focus), disabled (not interactable). The drawn tint is
// stateColor x colorMultiplier. Asset fields: "targetGraphic" (element path, its Graphic),
// "interactable", "colors": {"normal", "highlighted", "pressed", "selected", "disabled",
// "colorMultiplier", "fadeDuration"}.
#include <cstdint>

#include "engine/Component.h"
#include "engine/Geometry.h"

namespace tally {

class Graphic;
class UiSystem;

struct ColorBlock {
    Color normalColor = {1, 1, 1, 1};
    Color highlightedColor = {0.96f, 0.96f, 0.96f, 1};
    Color pressedColor = {0.78f, 0.78f, 0.78f, 1};
    Color selectedColor = {0.96f, 0.96f, 0.96f, 1};
    Color disabledColor = {0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
    friend bool operator==(const ColorBlock&, const ColorBlock&) = default;
};

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

class Selectable : public Component {
public:
    const ColorBlock& Colors() const { return colors_; }
    void SetColors(const ColorBlock& colors);
    Graphic* TargetGraphic() const { return targetGraphic_; }
    void SetTargetGraphic(Graphic* graphic);
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool value);
    // Its own flag and the `interactable` of every enclosing (active) opacity group.
    bool IsInteractable() const;
    SelectionState State() const;
    bool IsPointerInside() const { return hovered_; }
    bool IsPointerDown() const { return pressed_; }
    ~Selectable() override;

    // Pointer input, called by UiSystem after hit testing.
    virtual void OnPointerEnter();
    virtual void OnPointerExit();
    virtual void OnPointerDown();
    // `inside`: the pointer went up over this selectable (a tap).
    virtual void OnPointerUp(bool inside);
    // Where the pointer is while it is down on this selectable: at the down, and at every move
    // until it goes up (window coordinates, layout units, y down). For controls that follow a
    // finger, such as a fader.
    virtual void OnPointerAt(Vec2 position) { (void)position; }
    virtual void OnSelect();
    virtual void OnDeselect();

protected:
    void Configure(Fields& fields) override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;  // advances the color fade
    // A completed tap on an interactable selectable.
    virtual void OnTap() {}
    void ApplyState(bool instant);
    Color TargetTint(SelectionState state) const;

private:
    friend class UiSystem;
    bool GroupsAllowInput() const;  // no active group above has `interactable` cleared
    ColorBlock colors_;
    Graphic* targetGraphic_ = nullptr;
    bool interactable_ = true;
    bool hovered_ = false;
    bool pressed_ = false;
    bool selected_ = false;
    // What the groups above said, as of OpacityGroup::InteractableRevision() `groupsRevision_`.
    mutable std::uint64_t groupsRevision_ = ~std::uint64_t{0};
    mutable bool groupsAllowInput_ = true;
    Color fadeFrom_ = Color::White();
    Color fadeTo_ = Color::White();
    double fadeStart_ = 0;
    // The UI system holding a pointer to this (pressed, hovered or focused); told when this
    // one is disabled or destroyed so it never keeps a dangling pointer.
    UiSystem* tracker_ = nullptr;
};

}  // namespace tally
