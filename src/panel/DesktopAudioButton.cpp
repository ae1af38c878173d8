/*
 * Maps index 0 or 1 to the matching desktop audio name and mute flag in the button's stats, and
 * sends mute commands that identify the source by that index.
 */
#include "panel/DesktopAudioButton.h"

#include "link/IServerCommunication.h"

namespace tally {

AudioSourceButton::Source DesktopAudioButton::GetSource() const {
    switch (index) {
        case 0:
            return {&stats.desktopAudio1, stats.desktopAudio1Mute};
        case 1:
            return {&stats.desktopAudio2, stats.desktopAudio2Mute};
        default:
            return {};
    }
}

void DesktopAudioButton::SendMute(bool mute, const Source&) {
    // `server` is dereferenced unchecked, so callers must have one set.
    server->SendCommand(
        mute ? OBSServerCommands::DesktopAudioMute : OBSServerCommands::DesktopAudioUnmute,
        std::to_string(index));
}

}  // namespace tally
