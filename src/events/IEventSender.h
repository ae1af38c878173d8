#pragma once
// A component that reports something worth counting. It raises its PostEvent itself, with a
// new EventData; with no handler subscribed the event is dropped right there. The bus
// subscribes to every sender of the screen when it is created.
#include <functional>

#include "engine/Event.h"
#include "events/EventData.h"

namespace tally {

class IEventSender {
public:
    using PostEventHandler = std::function<void(const EventData&)>;
    virtual ~IEventSender() = default;
    virtual HandlerId SubscribePostEvent(PostEventHandler handler) = 0;
    virtual void UnsubscribePostEvent(HandlerId id) = 0;
};

// The usual implementation: a sender that owns its PostEvent.
class EventSender : public IEventSender {
public:
    Event<const EventData&> PostEvent;

    HandlerId SubscribePostEvent(PostEventHandler handler) override {
        return PostEvent.Add(std::move(handler));
    }
    void UnsubscribePostEvent(HandlerId id) override { PostEvent.Remove(id); }

protected:
    // Raises PostEvent with a new event of this key and no payload.
    void Post(std::string key) const { PostEvent.Raise(EventData{std::move(key), nullptr}); }
};

}  // namespace tally
