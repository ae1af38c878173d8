// The smallest stand-in for the toolkit's implementation, used only while the toolkit's own
// library (tally_ui) is not in the build: colors, texts, fonts, state colors, clicks and
// toggle states, with the asset fields these tests use. Nothing is painted.
#include <boost/json.hpp>

#include "engine/ComponentRegistry.h"
#include "engine/Fields.h"
#include "engine/Screen.h"
#include "ui/Button.h"
#include "ui/Graphic.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "ui/Toggle.h"
#include "ui/UiSystem.h"

namespace tally {

// Minimal bodies for the UI components: setters store values, Configure reads them from a screen's
// fields, and the paint, hover, press, selection and fade hooks do nothing. Derived Configure
// methods run their base's first, then read their own keys. Behaviour that remains is a tap on
// release, a button's click, and a toggle that tells its listeners and shows or hides its mark. A
// toggle's mark follows its state only through ShowMark, so after Configure it takes OnEnable to
// bring the two in line.
void Graphic::SetColor(Color color) { color_ = color; }
void Graphic::SetTint(Color tint) { tint_ = tint; }
void Graphic::SetShown(bool shown) { shown_ = shown; }
Color Graphic::DrawColor(float opacity) const { return color_ * tint_ * Color{1, 1, 1, opacity}; }
void Graphic::Configure(Fields& fields) {
    // The current value is passed as the fallback, so a key left out of the asset keeps what the
    // member already held.
    color_ = fields.ColorValue("color", color_);
    shown_ = fields.Bool("shown", shown_);
    raycastTarget_ = fields.Bool("raycastTarget", raycastTarget_);
}

void Image::SetSprite(const Sprite& sprite) { sprite_ = sprite; }
void Image::Paint(Painter&, const PaintRect&, float) {}
void Image::Configure(Fields& fields) { Graphic::Configure(fields); }

void Text::SetText(std::string text) { text_ = std::move(text); }
void Text::SetFont(std::string family) { style_.fontFamily = std::move(family); }
void Text::SetFontSize(float size) { style_.fontSize = size; }
void Text::SetBold(bool bold) { style_.bold = bold; }
void Text::SetAlignment(TextAnchor alignment) { style_.alignment = alignment; }
void Text::Paint(Painter&, const PaintRect&, float) {}
void Text::Configure(Fields& fields) {
    Graphic::Configure(fields);
    text_ = fields.String("text", text_);
    style_.fontFamily = fields.String("font", style_.fontFamily);
    style_.bold = fields.Bool("bold", style_.bold);
}

void Selectable::SetColors(const ColorBlock& colors) { colors_ = colors; }
void Selectable::SetTargetGraphic(Graphic* graphic) { targetGraphic_ = graphic; }
void Selectable::SetInteractable(bool value) { interactable_ = value; }
SelectionState Selectable::State() const {
    // Only these two states are ever reported; hover, press and selection leave no trace because
    // their handlers are empty.
    return interactable_ ? SelectionState::Normal : SelectionState::Disabled;
}
void Selectable::OnPointerEnter() {}
void Selectable::OnPointerExit() {}
void Selectable::OnPointerDown() {}
void Selectable::OnPointerUp(bool inside) {
    // A release outside the control or on a disabled one is dropped, and no earlier press is
    // required.
    if (inside && interactable_) OnTap();
}
void Selectable::OnSelect() {}
void Selectable::OnDeselect() {}
void Selectable::Configure(Fields& fields) {
    // Unlike the other fields this has no fallback, so the result replaces a graphic given earlier
    // through SetTargetGraphic.
    targetGraphic_ = fields.Ref<Graphic>("targetGraphic");
    interactable_ = fields.Bool("interactable", interactable_);
    // A missing or non-object "colors" leaves the whole block as it was; inside an object, each
    // color or number falls back separately.
    if (const auto* raw = fields.Raw("colors"); raw && raw->is_object()) {
        Fields c(fields.GetScreen(), fields.Self(), raw->get_object(), fields.File());
        colors_.normalColor = c.ColorValue("normal", colors_.normalColor);
        colors_.highlightedColor = c.ColorValue("highlighted", colors_.highlightedColor);
        colors_.pressedColor = c.ColorValue("pressed", colors_.pressedColor);
        colors_.selectedColor = c.ColorValue("selected", colors_.selectedColor);
        colors_.disabledColor = c.ColorValue("disabled", colors_.disabledColor);
        colors_.colorMultiplier = c.Float("colorMultiplier", colors_.colorMultiplier);
        colors_.fadeDuration = c.Float("fadeDuration", colors_.fadeDuration);
    }
}
void Selectable::OnEnable() {}
void Selectable::OnDisable() {}
void Selectable::LateUpdate() {}
void Selectable::ApplyState(bool) {}

void Button::Click() {
    // Listeners added in code hear the click before the calls configured in the asset.
    OnClick.Raise();
    onClickCalls_.Invoke();
}
void Button::Configure(Fields& fields) {
    Selectable::Configure(fields);
    onClickCalls_ = fields.Actions("onClick");
}

void Toggle::SetIsOn(bool on) {
    // Setting the same value again notifies nobody. From off, SetIsOn(true) shows the mark and
    // notifies with true; a second SetIsOn(true) ends here, even when a listener makes it, since
    // isOn_ changes before the notifications.
    if (isOn_ == on) return;
    isOn_ = on;
    ShowMark();
    OnValueChanged.Raise(on);
    onValueChangedCalls_.Invoke(ActionArg(on));
}
void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    ShowMark();
}
void Toggle::Configure(Fields& fields) {
    Selectable::Configure(fields);
    // Assigned directly rather than through SetIsOn, so loading a screen raises no change event.
    isOn_ = fields.Bool("isOn", isOn_);
    mark_ = fields.Ref<Graphic>("graphic");
    onValueChangedCalls_ = fields.Actions("onValueChanged");
}
void Toggle::OnEnable() { ShowMark(); }
void Toggle::ShowMark() {
    // The mark is optional. This overwrites the graphic's own "shown" value with the toggle's
    // state.
    if (mark_) mark_->SetShown(isOn_);
}

void RegisterUiComponents(ComponentRegistry& registry) {
    registry.Register<Image>();
    registry.Register<Text>();
    registry.Register<Button>();
    registry.Register<Toggle>();
}

}  // namespace tally
