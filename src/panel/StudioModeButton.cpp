/*
 * Draws a toggle from the studio mode flag in stats and, on a click, asks the server for the
 * opposite state.
 */
#include "panel/StudioModeButton.h"

#include "languages/LC.h"
#include "link/IServerCommunication.h"

namespace tally {

void StudioModeButton::WatchState() const {
    server->Watch(WatchedState::StudioMode);
}

StudioButton::Look StudioModeButton::GetLook() const {
    return {stats.studioMode ? State::On : State::Off, LC::TR("button.studio"), ColorId::Selection};
}

void StudioModeButton::OnClick() {
    // Nothing here flips the flag, so the look changes only once stats does.
    if (server)
        server->SendCommand(stats.studioMode ? OBSServerCommands::DisableStudioMode
                                             : OBSServerCommands::EnableStudioMode,
                            std::string());
    CommandButton::OnClick();
}

}  // namespace tally
