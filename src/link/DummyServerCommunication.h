#pragma once
// DummyServerCommunication: lets a button grid run without OBS. Its record is authored with
// the screen ("stats": an object with OBSStats's field names) and never changes; commands do
// nothing.
#include "engine/Component.h"
#include "link/IServerCommunication.h"

namespace tally {

class DummyServerCommunication : public Component, public IServerCommunication {
    TALLY_COMPONENT(DummyServerCommunication)
public:
    OBSStats Stats() const override { return stats; }
    void SendCommand(int32_t, const std::optional<std::string>&) override {}
    void SendCommand(OBSServerCommands, const std::optional<std::string>&) override {}

    OBSStats stats;

protected:
    void Configure(Fields& fields) override;
};

}  // namespace tally
