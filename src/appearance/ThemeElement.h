#pragma once
// ThemeElement: paints up to five images and one text with fixed roles of the theme.
// Screen fields (element paths, each optional): "windowBack", "itemBack", "itemSelection",
// "itemHover", "icon" (images) and "text" (a text element).
#include "appearance/ThemeBaseElement.h"

namespace tally {

class Image;
class Text;

class ThemeElement : public ThemeBaseElement {
    TALLY_COMPONENT(ThemeElement)
public:
    void ApplyTheme(const ColorTheme& theme) override;

    Image* windowBack = nullptr;     // windowBackColor
    Image* itemBack = nullptr;       // itemBackColor
    Image* itemSelection = nullptr;  // selectionColor
    Image* itemHover = nullptr;      // hoverColor
    Image* icon = nullptr;           // iconColor
    Text* text = nullptr;            // fontColor

protected:
    void Configure(Fields& fields) override;
};

}  // namespace tally
