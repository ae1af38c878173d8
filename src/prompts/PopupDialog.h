#pragma once
// PopupDialog: the base of a simple popup on the popups screen. Close() hides the popups
// screen. Screen field: "screen" (path of the PopupsScreen element). Asset-callable: "Close".
#include "engine/Component.h"

namespace tally {

class PopupsScreen;

class PopupDialog : public Component {
    TALLY_COMPONENT(PopupDialog)
public:
    PopupDialog();
    void Close();
    void SetScreen(PopupsScreen* screen) { screen_ = screen; }

protected:
    void Configure(Fields& fields) override;

private:
    PopupsScreen* screen_ = nullptr;
};

}  // namespace tally
