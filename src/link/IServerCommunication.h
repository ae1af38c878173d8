#pragma once
// IServerCommunication: what the UI needs of OBS: the live state, and sending a command.
// The payload's meaning depends on the command (see ServerCommunication::SendCommand); an
// absent payload is a name OBS has not reported.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "link/OBSServerCommands.h"
#include "link/OBSStats.h"
#include "link/WatchedState.h"

namespace tally {

class IServerCommunication {
public:
    virtual ~IServerCommunication() = default;
    virtual OBSStats Stats() const = 0;
    // Moves whenever Stats() may have changed, so a reader copies it only then; 0 (the
    // default): not counted, read it every time.
    virtual std::uint64_t StatsRevision() const { return 0; }
    virtual void SendCommand(int32_t command, const std::optional<std::string>& payload) = 0;
    virtual void SendCommand(OBSServerCommands command,
                             const std::optional<std::string>& payload) = 0;

    // The studio controls. Nothing by default: an offline server has no OBS to ask.
    // Marks a part of the state as shown until the next poll; `scene` names the scene of
    // WatchedState::SceneItems.
    virtual void Watch(WatchedState, std::string_view /*scene*/ = {}) {}
    // Shows or hides one source of one scene.
    virtual void SetSceneItemRender(const std::string& /*scene*/, const std::string& /*source*/,
                                    bool /*render*/) {}
    // Asks OBS for the scene items of one scene now (the layout editor's list of sources).
    virtual void RequestSceneItems(const std::string& /*scene*/) {}
};

}  // namespace tally
