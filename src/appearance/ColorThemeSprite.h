#pragma once
// ColorThemeSprite: tints a sprite (an image) with the theme's selection color.
// Screen field: "spriteRenderer" (element path; default: the image on this element).
#include "appearance/ThemeBaseElement.h"

namespace tally {

class Image;

class ColorThemeSprite : public ThemeBaseElement {
    TALLY_COMPONENT(ColorThemeSprite)
public:
    void ApplyTheme(const ColorTheme& theme) override;

    Image* spriteRenderer = nullptr;

protected:
    void Configure(Fields& fields) override;
};

}  // namespace tally
