#pragma once
// EventManager: the event bus of a screen. It moves keyed events from senders to listeners,
// in posting order, on the UI thread, and knows nothing of what they mean.
//   Awake      finds every IEventListener of the screen, then every IEventSender (roots in
//              order, each element before its descendants, inactive ones included), and
//              subscribes to each sender. Components that come later are never found.
//   PostEvent  queues the event; nothing is delivered there.
//   LateUpdate delivers the queue, oldest first: logs "Send event <key>", then calls every
//              listener in the order found. An event posted during delivery is delivered in
//              the same pass, after those already queued.
// A listener that throws ends the late update at once: the event being delivered has left the
// queue and is lost for the listeners after it; the events behind it arrive at the next late
// update. The engine logs the exception and the frame goes on.
// Start-up: a screen load runs every Awake before any OnEnable, so the bus is subscribed to
// every sender of the same load before any of them can raise an event there.
#include <deque>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Lifetime.h"
#include "events/EventData.h"

namespace tally {

class IEventListener;
class IEventSender;

class EventManager : public Component {
    TALLY_COMPONENT(EventManager)
public:
    using EventData = tally::EventData;

    void PostEvent(EventData data);

    const std::vector<IEventListener*>& Listeners() const { return eventListeners_; }
    const std::vector<IEventSender*>& Senders() const { return eventSenders_; }
    std::size_t QueuedCount() const { return postponedEvents_.size(); }

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    void SendEvent(const EventData& data);

    std::vector<IEventListener*> eventListeners_;
    std::vector<IEventSender*> eventSenders_;
    std::deque<EventData> postponedEvents_;
    // One for each listener, in the same order: a listener freed before the bus is skipped.
    std::vector<Lifetime::Token> listenerLives_;
    // The senders keep the bus's handlers; once the bus is gone they do nothing.
    Lifetime life_;
};

}  // namespace tally
