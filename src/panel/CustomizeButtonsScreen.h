#pragma once
// CustomizeButtonsScreen: the layout editor. A tap on a cell of its panel (bound to
// OnButtonSelect) opens the selection screen for that cell; the button picked there replaces
// the cell in the stored layout (read afresh, or a copy of `defaultLayout` when none can be
// read), the whole layout is written to "layout.custom" and the panel is rebuilt from it.
// `defaultLayout` must hold the same slots as the main and customize panels' defaults, since
// the first edit stores it whole.
//
// Screen fields: "selectButtonScreen" (element with the SelectButtonScreen), "buttonsPanel"
// (the customize ButtonsPanel, canUseCustomLayout on), "defaultLayout" (layout file or object).
// Actions for bindings: "OnButtonSelect" (the panel's onButtonClick), "Show" and "Close" (open
// and close the editor; closing also leaves an open selection screen without choosing).
#include <cstdint>

#include "engine/Component.h"
#include "panel/ButtonsLayout.h"

namespace tally {

class ButtonsPanel;
class SelectButtonScreen;

class CustomizeButtonsScreen : public Component {
    TALLY_COMPONENT(CustomizeButtonsScreen)
public:
    CustomizeButtonsScreen();

    void Show();
    void Close();
    void OnButtonSelect(int32_t id);
    void OnButtonsSelected(ButtonInfo buttonInfo);
    // Slot `targetId` of `layout` becomes `buttonInfo`; the whole layout is stored.
    void UpdateLayout(ButtonsLayout layout, ButtonInfo buttonInfo);

    SelectButtonScreen* selectButtonScreen = nullptr;
    ButtonsPanel* buttonsPanel = nullptr;
    ButtonsLayout defaultLayout;
    int32_t targetId = 0;

protected:
    void Configure(Fields& fields) override;
};

}  // namespace tally
