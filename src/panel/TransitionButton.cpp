/*
 * Offers a transition command that goes out only while stats reports studio mode, the same flag
 * that decides between the lit and the dimmed look.
 */
#include "panel/TransitionButton.h"

#include "languages/LC.h"
#include "link/IServerCommunication.h"

namespace tally {

void TransitionButton::WatchState() const {
    server->Watch(WatchedState::StudioMode);
}

StudioButton::Look TransitionButton::GetLook() const {
    return {stats.studioMode ? State::On : State::Dimmed, LC::TR("button.transition"),
            ColorId::Selection};
}

void TransitionButton::OnClick() {
    if (server && stats.studioMode)
        server->SendCommand(OBSServerCommands::TransitionToProgram, std::string());
    // Runs even when no command was sent.
    CommandButton::OnClick();
}

}  // namespace tally
