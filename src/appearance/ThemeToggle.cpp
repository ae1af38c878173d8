/*
 * Keeps a toggle's mark, icon and text in theme colors. ApplyTheme stores the two font colors, and
 * SetFontColor chooses between them, both there and in the change handler that Start installs.
 */
#include "appearance/ThemeToggle.h"

#include "engine/Fields.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "ui/Toggle.h"

namespace tally {

void ThemeToggle::Configure(Fields& fields) {
    toggle = fields.Ref<Toggle>("toggle");
    text = fields.Ref<Text>("text");
    icon = fields.Ref<Image>("icon");
}

void ThemeToggle::ApplyTheme(const ColorTheme& theme) {
    // Without a toggle nothing is painted, the text and icon included.
    if (!toggle) return;
    if (Graphic* mark = toggle->Mark()) mark->SetColor(theme.selectionColor);
    fontColor = theme.fontColor;
    selectionFontColor = theme.selectionFontColor;
    // Must follow the two assignments above, because SetFontColor reads the stored colors and not
    // the theme.
    SetFontColor(toggle->IsOn());
    if (icon) icon->SetColor(theme.iconColor);
}

void ThemeToggle::Start() {
    FollowToggle([this](bool value) { OnValueChanged(value); });
}

void ThemeToggle::FollowToggle(std::function<void(bool)> step) {
    if (toggle) toggleSubscriptions_.emplace_back(toggle->OnValueChanged, std::move(step));
}

void ThemeToggle::OnDestroy() {
    // The subscribed steps capture this component, so they are dropped before it goes away.
    toggleSubscriptions_.clear();
    ThemeBaseElement::OnDestroy();
}

void ThemeToggle::SetFontColor(bool isSelected) {
    if (text) text->SetColor(isSelected ? selectionFontColor : fontColor);
}

}  // namespace tally
