/*
 * Resolves the session reference at configuration and hooks its open and close events at start.
 * The subscriptions are held in members, so the handlers, which capture this, stay hooked up no
 * longer than the component lives.
 */
#include "events/AnalyticsAggregate.h"

#include "engine/Fields.h"
#include "link/ServerCommunication.h"

namespace tally {

void AnalyticsAggregate::Configure(Fields& fields) {
    serverCommunication_ = fields.Ref<ServerCommunication>("serverCommunication");
    // Only an absent field is warned about here; a path that is present but does not resolve
    // passes this test silently.
    if (!serverCommunication_ && !fields.Has("serverCommunication"))
        fields.Warn("serverCommunication", "missing: no connection event will be recorded");
}

void AnalyticsAggregate::Start() {
    if (!serverCommunication_) return;
    opened_ = Subscription(serverCommunication_->ConnectionOpened,
                           [this] { ServerCommunication_ConnectionOpened(); });
    closed_ = Subscription(serverCommunication_->ConnectionClosed,
                           [this] { ServerCommunication_ConnectionClosed(); });
}

}  // namespace tally
