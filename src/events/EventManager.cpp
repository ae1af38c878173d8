#include "events/EventManager.h"

#include "engine/FindInterfaces.h"
#include "events/IEventListener.h"
#include "events/IEventSender.h"
#include "platform/Platform.h"

namespace tally {

void EventManager::Awake() {
    eventListeners_ = FindInterfaces::Find<IEventListener>(GetScreen());
    eventSenders_ = FindInterfaces::Find<IEventSender>(GetScreen());
    std::weak_ptr<EventManager*> self = self_;
    for (IEventSender* sender : eventSenders_)
        sender->SubscribePostEvent([self](const EventData& data) {
            if (auto bus = self.lock()) (*bus)->PostEvent(data);
        });
}

void EventManager::PostEvent(EventData data) {
    postponedEvents_.push_back(std::move(data));
}

void EventManager::LateUpdate() {
    while (!postponedEvents_.empty()) {
        EventData data = std::move(postponedEvents_.front());
        postponedEvents_.pop_front();
        SendEvent(data);
    }
}

void EventManager::SendEvent(const EventData& data) {
    GetLog().Info("Send event " + data.Key);
    for (IEventListener* listener : eventListeners_) listener->OnEvent(data);
}

}  // namespace tally
