/*
 * Lets a user replace one cell of the stored button layout. OnButtonSelect remembers the cell in
 * `targetId` and opens the selection screen; its callback later loads the layout, swaps in the
 * chosen button, stores the result and rebuilds the panel.
 */
#include "panel/CustomizeButtonsScreen.h"

#include "engine/Element.h"
#include "engine/Fields.h"
#include "panel/ButtonsPanel.h"
#include "panel/SelectButtonScreen.h"
#include "platform/Platform.h"

namespace tally {

CustomizeButtonsScreen::CustomizeButtonsScreen() {
    RegisterAction("OnButtonSelect", [this](const ActionArg& arg) {
        // An argument that does not convert to an integer is ignored, so `targetId` keeps its
        // value.
        if (auto id = ActionArgToInt(arg)) OnButtonSelect(*id);
    });
    RegisterAction("Show", [this] { Show(); });
    RegisterAction("Close", [this] { Close(); });
}

void CustomizeButtonsScreen::Show() {
    GetElement().SetActive(true);
}

void CustomizeButtonsScreen::Close() {
    if (selectButtonScreen && selectButtonScreen->GetElement().ActiveSelf())
        selectButtonScreen->Cancel();
    GetElement().SetActive(false);
}

void CustomizeButtonsScreen::Configure(Fields& fields) {
    selectButtonScreen = fields.Ref<SelectButtonScreen>("selectButtonScreen");
    buttonsPanel = fields.Ref<ButtonsPanel>("buttonsPanel");
    defaultLayout = ButtonsPanel::ReadLayoutField(fields, "defaultLayout");
}

void CustomizeButtonsScreen::OnButtonSelect(int32_t id) {
    // Must be set before the selection screen opens, because the callback carries only the chosen
    // button and not the cell it is for.
    targetId = id;
    if (selectButtonScreen)
        selectButtonScreen->Show([this](ButtonInfo info) { OnButtonsSelected(info); });
}

void CustomizeButtonsScreen::OnButtonsSelected(ButtonInfo buttonInfo) {
    std::optional<ButtonsLayout> stored =
        ButtonsLayout::LoadStored(GetPlatform().preferences, GetLog());
    // A copy: the configured default itself never changes.
    UpdateLayout(stored ? std::move(*stored) : ButtonsLayout(defaultLayout), buttonInfo);
    if (buttonsPanel) buttonsPanel->Rebuild();
}

void CustomizeButtonsScreen::UpdateLayout(ButtonsLayout layout, ButtonInfo buttonInfo) {
    // The id is checked against the layout just loaded, whose size may differ from what the panel
    // shows. With 12 cells, ids 0 to 11 pass and 12 stores nothing.
    if (targetId < 0 || static_cast<std::size_t>(targetId) >= layout.Buttons.size()) {
        GetLog().Warning("CustomizeButtonsScreen: cell " + std::to_string(targetId) +
                         " is not in a layout of " + std::to_string(layout.Buttons.size()) +
                         " cells; nothing stored");
        return;
    }
    layout.Buttons[static_cast<std::size_t>(targetId)] = buttonInfo;
    GetPlatform().preferences.SetString(ButtonsLayout::prefsKey, layout.ToJson());
}

}  // namespace tally
