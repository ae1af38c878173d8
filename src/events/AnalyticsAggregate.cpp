#include "events/AnalyticsAggregate.h"

#include "engine/Fields.h"
#include "link/ServerCommunication.h"

namespace tally {

void AnalyticsAggregate::Configure(Fields& fields) {
    serverCommunication_ = fields.Ref<ServerCommunication>("serverCommunication");
    if (!serverCommunication_ && !fields.Has("serverCommunication"))
        fields.Warn("serverCommunication", "missing: no connection event will be recorded");
}

void AnalyticsAggregate::Start() {
    if (!serverCommunication_) return;
    std::weak_ptr<AnalyticsAggregate*> self = self_;
    serverCommunication_->ConnectionOpened.Add([self] {
        if (auto a = self.lock()) (*a)->ServerCommunication_ConnectionOpened();
    });
    serverCommunication_->ConnectionClosed.Add([self] {
        if (auto a = self.lock()) (*a)->ServerCommunication_ConnectionClosed();
    });
}

}  // namespace tally
