/*
 * Turns session events into showing or hiding a whole dialog container, with the subscriptions
 * held in one list that is emptied on destruction.
 */
#include "screens/SessionDialog.h"

#include "engine/Element.h"
#include "engine/Fields.h"
#include "link/ServerCommunication.h"

namespace tally {

SessionDialog::SessionDialog() {
    RegisterAction("Hide", [this] { Hide(); });
    RegisterAction("Show", [this] { Show(); });
}

void SessionDialog::Configure(Fields& f) {
    communication_ = f.Ref<ServerCommunication>("communication");
}

void SessionDialog::Hide() {
    SetContainerActive(false);
}
void SessionDialog::Show() {
    SetContainerActive(true);
}

void SessionDialog::SetContainerActive(bool active) {
    Element& self = GetElement();
    // An element without a parent is its own container.
    Element& container = self.Parent() ? *self.Parent() : self;
    container.SetActive(active);
}

void SessionDialog::Follow(Event<>& event, void (SessionDialog::*step)()) {
    // The lambda selects the std::function overload, so this does not call itself.
    Follow(event, [this, step] { (this->*step)(); });
}

void SessionDialog::Follow(Event<>& event, std::function<void()> step) {
    followed_.emplace_back(event, std::move(step));
}

void SessionDialog::OnDestroy() {
    // The stored steps capture this, so they must not outlive the dialog.
    followed_.clear();
}

}  // namespace tally
