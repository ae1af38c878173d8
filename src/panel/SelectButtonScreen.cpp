/*
 * Carries one choice from a grid of buttons back to the caller of Show. A tap arrives as a
 * position, is looked up in the panel, and its ButtonInfo is stored before Hide deactivates the
 * screen and hands it to the callback. A source-visibility button without a source goes through
 * the source picker first, whose callback ends in the same Hide.
 */
#include "panel/SelectButtonScreen.h"

#include <cmath>
#include <limits>

#include "engine/Element.h"
#include "engine/Fields.h"
#include "panel/ButtonsPanel.h"
#include "panel/CommandButton.h"
#include "panel/SourcePickScreen.h"
#include "platform/Platform.h"

namespace tally {

// A double loses its fraction, so 2.9 gives 2. It is checked for finiteness and range before the
// cast, since converting a value int32_t cannot hold is undefined behavior.
std::optional<int32_t> ActionArgToInt(const ActionArg& arg) {
    if (const int* i = std::get_if<int>(&arg)) return *i;
    if (const double* d = std::get_if<double>(&arg)) {
        if (std::isfinite(*d) && *d >= std::numeric_limits<int32_t>::min() &&
            *d <= std::numeric_limits<int32_t>::max())
            return static_cast<int32_t>(*d);
    }
    return std::nullopt;
}

SelectButtonScreen::SelectButtonScreen() {
    RegisterAction("OnButtonClick", [this](const ActionArg& arg) {
        if (auto id = ActionArgToInt(arg)) OnButtonClick(*id);
    });
    RegisterAction("Hide", [this] { Hide(); });
    RegisterAction("Cancel", [this] { Cancel(); });
}

void SelectButtonScreen::Configure(Fields& fields) {
    buttonsPanel = fields.Ref<ButtonsPanel>("buttonsPanel");
    if (!buttonsPanel) fields.Warn("buttonsPanel", "no panel to choose from");
    sourcePicker =
        fields.Has("sourcePicker") ? fields.Ref<SourcePickScreen>("sourcePicker") : nullptr;
}

void SelectButtonScreen::Show(Callback callback) {
    finalCallback = std::move(callback);
    GetElement().SetActive(true);
}

void SelectButtonScreen::OnButtonClick(int32_t id) {
    CommandButton* button = buttonsPanel ? buttonsPanel->GetButton(id) : nullptr;
    if (!button) {
        GetLog().Warning("SelectButtonScreen: no button at position " + std::to_string(id));
        return;
    }
    ButtonInfo info = button->GetInfo();
    // With no picker set, such a button is chosen as it stands, with its empty source.
    if (info.Action == ButtonAction::SourceVisibility && info.Source.empty() && sourcePicker) {
        // This screen stays active while the picker is open. Cancelling only the picker calls
        // nothing here, so another button can still be chosen.
        sourcePicker->Show([this](ButtonInfo picked) {
            selectedButtonInfo = std::move(picked);
            Hide();
        });
        return;
    }
    selectedButtonInfo = std::move(info);
    Hide();
}

void SelectButtonScreen::Hide() {
    GetElement().SetActive(false);
    if (finalCallback) finalCallback(selectedButtonInfo);
}

void SelectButtonScreen::Cancel() {
    // Closes the picker as well, so it does not stay open after this screen has gone.
    if (sourcePicker) sourcePicker->Cancel();
    GetElement().SetActive(false);
}

}  // namespace tally
