#pragma once
// A component that records what the event bus delivers. Called on the UI thread, once per
// delivered event, in the order the events were posted. An exception thrown here ends the
// bus's delivery for that frame (see EventManager).
#include "engine/Lifetime.h"
#include "events/EventData.h"

namespace tally {

class IEventListener {
public:
    virtual ~IEventListener() = default;
    virtual void OnEvent(EventData data) = 0;
    // Expires when the listener is freed: the bus keeps it beside its pointer.
    Lifetime::Token Life() const { return life_.Watch(); }

private:
    Lifetime life_;
};

}  // namespace tally
