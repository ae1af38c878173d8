#pragma once
// DesktopAudioButton: mutes and unmutes one of OBS's two desktop audio sources (index 0 or 1);
// any other index is a source OBS never reports, shown as "Desktop-<index + 1>", unmuted, and
// a tap on it sends nothing. The command carries the index as a decimal number ("0", "1"); the
// session turns it into the source's name as OBS last reported it. See AudioSourceButton.
#include "panel/AudioSourceButton.h"

namespace tally {

class DesktopAudioButton : public AudioSourceButton {
    TALLY_COMPONENT(DesktopAudioButton)
protected:
    Source GetSource() const override;
    std::string_view FallbackPrefix() const override { return "Desktop-"; }
    std::string_view FallbackKey() const override { return "button.desktop.short"; }
    void SendMute(bool mute, const Source& audio) override;
};

}  // namespace tally
