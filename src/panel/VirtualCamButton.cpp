/*
 * Shows the virtual camera's state from stats and sends one toggle command for both starting and
 * stopping.
 */
#include "panel/VirtualCamButton.h"

#include "languages/LC.h"
#include "link/IServerCommunication.h"

namespace tally {

void VirtualCamButton::WatchState() const {
    server->Watch(WatchedState::VirtualCam);
}

StudioButton::Look VirtualCamButton::GetLook() const {
    // Tested first, so an error hides the on state if both flags are set.
    if (stats.virtualCamError) return {State::Dimmed, LC::TR("button.unavailable")};
    if (stats.virtualCam) return {State::On, LC::TR("button.vcam.on"), ColorId::Warning};
    return {State::Off, LC::TR("button.vcam")};
}

void VirtualCamButton::OnClick() {
    if (server) server->SendCommand(OBSServerCommands::StartStopVirtualCam, std::string());
    CommandButton::OnClick();
}

}  // namespace tally
