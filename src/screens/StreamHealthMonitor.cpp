#include "screens/StreamHealthMonitor.h"

#include "engine/Fields.h"
#include "link/ServerCommunication.h"
#include "platform/Platform.h"

namespace tally {

// Subscribed while configuring, so no message is missed whether or not the element is active.
void StreamHealthMonitor::Configure(Fields& f) {
    serverCommunication_ = f.Ref<ServerCommunication>("serverCommunication");
    if (!serverCommunication_) return;
    received_ = Subscription(
        serverCommunication_->ObjectReceived, [this](const boost::json::object& message) {
            if (health_.Read(message, GetPlatform().clock.RealtimeSinceStartup())) ++revision_;
        });
    opened_ = Subscription(serverCommunication_->ConnectionOpened, [this] {
        health_.Reset();
        ++revision_;
    });
}

}  // namespace tally
