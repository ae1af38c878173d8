#pragma once
// IServerCommunication: what the UI needs of OBS: the live state, and sending a command.
// The payload's meaning depends on the command (see ServerCommunication::SendCommand); an
// absent payload is a name OBS has not reported.
#include <cstdint>
#include <optional>
#include <string>

#include "link/OBSServerCommands.h"
#include "link/OBSStats.h"

namespace tally {

class IServerCommunication {
public:
    virtual ~IServerCommunication() = default;
    virtual OBSStats Stats() const = 0;
    virtual void SendCommand(int32_t command, const std::optional<std::string>& payload) = 0;
    virtual void SendCommand(OBSServerCommands command,
                             const std::optional<std::string>& payload) = 0;
};

}  // namespace tally
