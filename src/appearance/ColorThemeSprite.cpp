/*
 * Finds the image to tint when configured, then colors it whenever a theme is applied.
 */
#include "appearance/ColorThemeSprite.h"

#include "engine/Fields.h"
#include "ui/Image.h"

namespace tally {

void ColorThemeSprite::Configure(Fields& fields) {
    spriteRenderer = fields.Has("spriteRenderer") ? fields.Ref<Image>("spriteRenderer")
                                                  : GetElement().GetComponent<Image>();
}

void ColorThemeSprite::ApplyTheme(const ColorTheme& theme) {
    // Without an image there is nothing to tint, and the theme is ignored.
    if (spriteRenderer) spriteRenderer->SetColor(theme.selectionColor);
}

}  // namespace tally
