#pragma once
// SelectButtonScreen: the layout editor's choice of buttons. Show() makes it active and keeps
// the callback; a tap on one of its panel's buttons records that button's ButtonInfo and
// hides the screen, and hiding calls the callback with the last pick. The callback is kept:
// every later Hide() calls it again with the last pick. Cancel() leaves without choosing and
// does not call it, so the cell being edited stays as it was.
//
// A source-visibility button without a source opens the source picker instead, and its pick
// becomes the selection.
//
// Screen fields: "buttonsPanel" (the ButtonsPanel with the choice: canUseCustomLayout off, its
// defaultLayout lists every button that can be chosen), "sourcePicker" (the SourcePickScreen;
// optional).
// Actions for bindings: "OnButtonClick" (the panel's onButtonClick), "Hide", "Cancel".
#include <functional>
#include <optional>

#include "engine/Component.h"
#include "panel/ButtonInfo.h"

namespace tally {

class ButtonsPanel;
class SourcePickScreen;

class SelectButtonScreen : public Component {
    TALLY_COMPONENT(SelectButtonScreen)
public:
    using Callback = std::function<void(ButtonInfo)>;

    SelectButtonScreen();

    void Show(Callback callback);
    void OnButtonClick(int32_t id);
    void Hide();
    void Cancel();

    ButtonsPanel* buttonsPanel = nullptr;
    SourcePickScreen* sourcePicker = nullptr;
    ButtonInfo selectedButtonInfo;  // Empty, index 0, until the first pick
    Callback finalCallback;

protected:
    void Configure(Fields& fields) override;
};

// The integer an authored binding passed (a position), or nullopt.
std::optional<int32_t> ActionArgToInt(const ActionArg& arg);

}  // namespace tally
