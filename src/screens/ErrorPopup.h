#pragma once
// ErrorPopup: the dialog shown when a connection attempt fails. At its start it follows the
// session (hidden on ConnectionOpened and ConnectionClosed, shown on ConnectionFailed) and
// hides itself, so it must sit on an element that is active when the screen loads. Its wording
// is fixed with the screen; code never writes `title`.
#include "screens/SessionDialog.h"

namespace tally {

class Text;

class ErrorPopup : public SessionDialog {
    TALLY_COMPONENT(ErrorPopup)
protected:
    void Configure(Fields& fields) override;
    void Start() override;

private:
    Text* title_ = nullptr;
};

}  // namespace tally
