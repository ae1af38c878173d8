/*
 * Resolves six optional references from the screen fields and paints the ones found, each with its
 * own theme color.
 */
#include "appearance/ThemeElement.h"

#include "engine/Fields.h"
#include "ui/Image.h"
#include "ui/Text.h"

namespace tally {

void ThemeElement::Configure(Fields& fields) {
    windowBack = fields.Ref<Image>("windowBack");
    itemBack = fields.Ref<Image>("itemBack");
    itemSelection = fields.Ref<Image>("itemSelection");
    itemHover = fields.Ref<Image>("itemHover");
    icon = fields.Ref<Image>("icon");
    text = fields.Ref<Text>("text");
}

void ThemeElement::ApplyTheme(const ColorTheme& theme) {
    // Each reference is tested by itself, so an absent one does not stop the others: with only
    // "icon" and "text" given, just iconColor and fontColor are used.
    if (windowBack) windowBack->SetColor(theme.windowBackColor);
    if (itemBack) itemBack->SetColor(theme.itemBackColor);
    if (icon) icon->SetColor(theme.iconColor);
    if (itemSelection) itemSelection->SetColor(theme.selectionColor);
    if (text) text->SetColor(theme.fontColor);
    if (itemHover) itemHover->SetColor(theme.hoverColor);
}

}  // namespace tally
