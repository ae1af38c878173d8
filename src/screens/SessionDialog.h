#pragma once
// SessionDialog: the common ground of the connect and error dialogs. Both show and hide their
// container (the element one level above the dialog component, with everything in it) as the
// session's connection events arrive, and both let go of those events when destroyed (or
// forget them, when the session went first).
#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"

namespace tally {

class ServerCommunication;

class SessionDialog : public Component {
public:
    SessionDialog();
    void Hide();
    void Show();
    ServerCommunication* Communication() const { return communication_; }

protected:
    void Configure(Fields& fields) override;
    void OnDestroy() override;
    // Subscribes Hide, Show or another step to one of the session's events until this dialog
    // is destroyed.
    void Follow(Event<>& event, void (SessionDialog::*step)());
    void Follow(Event<>& event, std::function<void()> step);

private:
    void SetContainerActive(bool active);

    ServerCommunication* communication_ = nullptr;
    // Each ends with this dialog or with the session, whichever goes first.
    std::vector<Subscription> followed_;
};

}  // namespace tally
