#pragma once
// StreamHealthMonitor: keeps StreamHealth current from every message the session receives, on
// either line, from the moment the screen loads; a new connection starts it afresh. It sends
// nothing: the status strip's polls and OBS's own 4.x events carry all it reads. The strip's
// indicator and the health card read it.
#include <cstdint>

#include "engine/Component.h"
#include "engine/Event.h"
#include "link/StreamHealth.h"

namespace tally {

class ServerCommunication;

class StreamHealthMonitor : public Component {
    TALLY_COMPONENT(StreamHealthMonitor)
public:
    const StreamHealth& Health() const { return health_; }
    // Moves with every change of a figure.
    std::uint64_t Revision() const { return revision_; }

protected:
    void Configure(Fields& fields) override;

private:
    ServerCommunication* serverCommunication_ = nullptr;
    StreamHealth health_;
    std::uint64_t revision_ = 0;
    Subscription received_;
    Subscription opened_;
};

}  // namespace tally
