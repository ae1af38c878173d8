/*
 * Maps index 0 to 2 to a microphone's name and mute flag in the button's stats, and sends mute
 * commands that carry the name.
 */
#include "panel/MicButton.h"

#include "link/IServerCommunication.h"

namespace tally {

AudioSourceButton::Source MicButton::GetSource() const {
    switch (index) {
        case 0:
            return {&stats.mic1, stats.mic1Mute};
        case 1:
            return {&stats.mic2, stats.mic2Mute};
        case 2:
            return {&stats.mic3, stats.mic3Mute};
        default:
            return {};
    }
}

void MicButton::SendMute(bool mute, const Source& audio) {
    // Both `server` and `audio.name` are dereferenced unchecked, so an index without a source must
    // not get here.
    server->SendCommand(mute ? OBSServerCommands::MicMute : OBSServerCommands::MicUnmute,
                        *audio.name);
}

}  // namespace tally
