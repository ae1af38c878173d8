/*
 * Recolors a toggle's text and icon together as it switches. Awake captures the off color and
 * follows the toggle, ApplyTheme refreshes the on color, and both end in UpdateColor, which picks
 * one of the two.
 */
#include "appearance/HalfThemeToggle.h"

#include "ui/Image.h"
#include "ui/Text.h"
#include "ui/Toggle.h"

namespace tally {

void HalfThemeToggle::Awake() {
    if (text)
        normalFontColor = text->GetColor();
    else if (icon)
        normalFontColor = icon->GetColor();
    else
        normalFontColor = Color::Black();
    FollowToggle([this](bool bOn) { OnToggleValueChangedHandler(bOn); });
    UpdateColor(toggle && toggle->IsOn());
    // Runs last because the base step may call ApplyTheme at once. With the toggle on, that would
    // repaint the text before its authored color was captured.
    ThemeBaseElement::Awake();
}

void HalfThemeToggle::ApplyTheme(const ColorTheme& theme) {
    if (toggle)
        if (Graphic* mark = toggle->Mark()) mark->SetColor(theme.selectionColor);
    selectedFontColor = theme.iconColor;
    UpdateColor(toggle && toggle->IsOn());
}

void HalfThemeToggle::UpdateColor(bool bSelected) {
    Color c = bSelected ? selectedFontColor : normalFontColor;
    if (text) text->SetColor(c);
    if (icon) icon->SetColor(c);
}

}  // namespace tally
