#include "engine/Component.h"

#include "engine/Element.h"
#include "engine/Fields.h"
#include "engine/Screen.h"
#include "platform/Platform.h"

namespace tally {

Screen& Component::GetScreen() const {
    // Needs element_ to be set. GetPlatform, GetLog and GetDispatcher all pass through here, so
    // they need it too.
    return element_->GetScreen();
}
const Platform& Component::GetPlatform() const {
    return GetScreen().GetPlatform();
}
Log& Component::GetLog() const {
    return GetPlatform().log;
}
Dispatcher& Component::GetDispatcher() const {
    return GetScreen().Context().dispatcher;
}

void Component::Configure(Fields&) {}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroyed_ && element_ && element_->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!element_) return;
    GetScreen().TreeChanged();
    if (!element_->ActiveInHierarchy()) return;
    if (enabled)
        GetScreen().EnableComponent(*this);
    else
        GetScreen().DisableComponent(*this);
}

const Action* Component::FindAction(std::string_view name) const {
    auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : &it->second;
}

void Component::RegisterAction(std::string name, Action action) {
    // Registering a name again replaces its earlier action.
    actions_[std::move(name)] = std::move(action);
}

void Component::RegisterAction(std::string name, std::function<void()> action) {
    // Wrapped so that actions with and without an argument share one table; the argument is
    // dropped.
    actions_[std::move(name)] = [action = std::move(action)](const ActionArg&) { action(); };
}

}  // namespace tally
