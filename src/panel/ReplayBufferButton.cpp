#include "panel/ReplayBufferButton.h"

#include "languages/LC.h"
#include "link/IServerCommunication.h"

namespace tally {

void ReplayBufferButton::WatchState() const {
    server->Watch(WatchedState::ReplayBuffer);
}

StudioButton::Look ReplayBufferButton::GetLook() const {
    if (stats.replayBufferError) return {State::Dimmed, LC::TR("button.unavailable")};
    if (stats.replayBuffer) return {State::On, LC::TR("button.replay.on"), ColorId::Warning};
    return {State::Off, LC::TR("button.replay.buffer")};
}

void ReplayBufferButton::OnClick() {
    // Also while unavailable: OBS may allow it now, and its answer says either way.
    if (server) server->SendCommand(OBSServerCommands::StartStopReplayBuffer, std::string());
    CommandButton::OnClick();
}

}  // namespace tally
