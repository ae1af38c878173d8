#pragma once
// ThemeButton: sets a button's state colors from the theme, and its text and icon colors.
//   state        bAlwaysSelected   else bOnlySelectionTheme   neither
//   normal       selectionColor    (as authored)              itemBackColor
//   highlighted  selectionColor    selectionColor             hoverColor
//   pressed      selectionColor    selectionColor             hoverColor
//   selected     (as authored, always)
//   disabled     disabledColor     disabledColor              disabledColor
// The color multiplier and the fade duration stay as authored.
// Screen fields: "button" (element path of a button or any selectable; required),
// "bAlwaysSelected", "bOnlySelectionTheme" (default false), "text", "icon" (optional).
#include "appearance/ThemeBaseElement.h"

namespace tally {

class Selectable;
class Image;
class Text;

class ThemeButton : public ThemeBaseElement {
    TALLY_COMPONENT(ThemeButton)
public:
    void ApplyTheme(const ColorTheme& theme) override;

    Selectable* button = nullptr;
    bool bAlwaysSelected = false;
    bool bOnlySelectionTheme = false;
    Text* text = nullptr;   // fontColor
    Image* icon = nullptr;  // iconColor

protected:
    void Configure(Fields& fields) override;
};

}  // namespace tally
