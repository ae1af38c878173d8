#pragma once
// SessionDialog: the common ground of the connect and error dialogs. Both show and hide their
// container (the element one level above the dialog component, with everything in it) as the
// session's connection events arrive, and both let go of those events when destroyed.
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
    // Subscribes Hide or Show to one of the session's events until this dialog is destroyed.
    void Follow(Event<>& event, void (SessionDialog::*step)());

private:
    void SetContainerActive(bool active);

    ServerCommunication* communication_ = nullptr;
    std::vector<std::pair<Event<>*, HandlerId>> followed_;
};

}  // namespace tally
