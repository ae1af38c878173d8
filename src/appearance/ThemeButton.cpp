/*
 * Turns a theme into a button's state colors and tints its text and icon.
 */
#include "appearance/ThemeButton.h"

#include "engine/Fields.h"
#include "ui/Image.h"
#include "ui/Selectable.h"
#include "ui/Text.h"

namespace tally {

void ThemeButton::Configure(Fields& fields) {
    button = fields.Ref<Selectable>("button");
    bAlwaysSelected = fields.Bool("bAlwaysSelected", bAlwaysSelected);
    bOnlySelectionTheme = fields.Bool("bOnlySelectionTheme", bOnlySelectionTheme);
    text = fields.Ref<Text>("text");
    icon = fields.Ref<Image>("icon");
}

void ThemeButton::ApplyTheme(const ColorTheme& theme) {
    if (button) {
        // Edits a copy of the button's own colors, so what is not assigned below goes back
        // unchanged through SetColors.
        ColorBlock colors = button->Colors();
        // Tested first, so bAlwaysSelected wins when both flags are set.
        if (bAlwaysSelected) {
            colors.normalColor = theme.selectionColor;
            colors.highlightedColor = theme.selectionColor;
            colors.pressedColor = theme.selectionColor;
        } else if (bOnlySelectionTheme) {
            // normalColor is left alone here, so at rest the button looks the same under each
            // theme until it is disabled.
            colors.highlightedColor = theme.selectionColor;
            colors.pressedColor = theme.selectionColor;
        } else {
            colors.normalColor = theme.itemBackColor;
            colors.highlightedColor = theme.hoverColor;
            colors.pressedColor = theme.hoverColor;
        }
        colors.disabledColor = theme.disabledColor;
        button->SetColors(colors);
    }
    // Text and icon are painted even when no button was found.
    if (text) text->SetColor(theme.fontColor);
    if (icon) icon->SetColor(theme.iconColor);
}

}  // namespace tally
