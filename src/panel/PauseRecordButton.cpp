/*
 * Derives both the look and the tap's command from one copy of the stats, so a tap resumes when
 * that copy says paused and pauses otherwise.
 */
#include "panel/PauseRecordButton.h"

#include "languages/LC.h"
#include "link/IServerCommunication.h"

namespace tally {

StudioButton::Look PauseRecordButton::GetLook() const {
    // Recording is tested first, so a paused flag without a running recording still gives the
    // dimmed look.
    if (!stats.recording) return {State::Dimmed, LC::TR("button.pause.recording")};
    if (stats.recordingPaused) return {State::On, LC::TR("button.paused"), ColorId::Selection};
    return {State::Off, LC::TR("button.pause.recording")};
}

void PauseRecordButton::OnClick() {
    if (server && stats.recording)
        server->SendCommand(stats.recordingPaused ? OBSServerCommands::ResumeRecording
                                                  : OBSServerCommands::PauseRecording,
                            std::string());
    CommandButton::OnClick();
}

}  // namespace tally
