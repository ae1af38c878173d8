/*
 * A sender's event lands in PostEvent, which only appends it to a deque and asks for a frame;
 * LateUpdate drains the deque through SendEvent. Listeners and their life tokens sit in two
 * parallel vectors paired by index, so both must be filled in the same order.
 */
#include "events/EventManager.h"

#include "engine/Dispatcher.h"
#include "engine/FindInterfaces.h"
#include "events/IEventListener.h"
#include "events/IEventSender.h"
#include "platform/Platform.h"

namespace tally {

void EventManager::Awake() {
    eventListeners_ = FindInterfaces::Find<IEventListener>(GetScreen());
    eventSenders_ = FindInterfaces::Find<IEventSender>(GetScreen());
    listenerLives_.clear();
    for (IEventListener* listener : eventListeners_) listenerLives_.push_back(listener->Life());
    for (IEventSender* sender : eventSenders_)
        sender->SubscribePostEvent([this, alive = life_.Watch()](const EventData& data) {
            if (alive) PostEvent(data);
        });
}

void EventManager::PostEvent(EventData data) {
    postponedEvents_.push_back(std::move(data));
    GetDispatcher().RequestFrame();  // delivered at the next late update
}

void EventManager::LateUpdate() {
    while (!postponedEvents_.empty()) {
        // Taken off the queue before delivery, so a listener that throws cannot bring the same
        // event back in the next frame.
        EventData data = std::move(postponedEvents_.front());
        postponedEvents_.pop_front();
        SendEvent(data);
    }
}

void EventManager::SendEvent(const EventData& data) {
    GetLog().Info("Send event " + data.Key);
    for (std::size_t i = 0; i < eventListeners_.size(); ++i)
        if (listenerLives_[i]) eventListeners_[i]->OnEvent(data);
}

}  // namespace tally
