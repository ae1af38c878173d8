#pragma once
// ErrorPopup: the dialog shown when a connection attempt fails. At its start it follows the
// session (hidden on ConnectionOpened and ConnectionClosed, shown on ConnectionFailed) and
// hides itself, so it must sit on an element that is active when the screen loads. Its wording
// is fixed with the screen; code never writes `title`. What it shows depends on the session's
// ErrorKind: the elements listed in "passwordRefused" when OBS refused the password, those in
// "passwordNeeded" when OBS asks for one that was not given, those in "connectionHelp" (the
// checks: OBS running, server enabled, address and port) for every other failure; the elements
// of the other lists are hidden.
#include <vector>

#include "link/ConnectionFailure.h"
#include "screens/SessionDialog.h"

namespace tally {

class Element;
class Text;

class ErrorPopup : public SessionDialog {
    TALLY_COMPONENT(ErrorPopup)
public:
    // Shows the dialog with the help for this kind of failure.
    void ShowFor(ConnectionFailure failure);

protected:
    void Configure(Fields& fields) override;
    void Start() override;

private:
    Text* title_ = nullptr;
    std::vector<Element*> connectionHelp_;
    std::vector<Element*> passwordRefused_;
    std::vector<Element*> passwordNeeded_;
};

}  // namespace tally
