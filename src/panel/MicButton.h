#pragma once
// MicButton: mutes and unmutes one of OBS's three microphone sources (index 0 to 2); any other
// index is a source OBS never reports, shown as "Mic-<index + 1>", unmuted. The command names
// the source itself. See AudioSourceButton.
#include "panel/AudioSourceButton.h"

namespace tally {

class MicButton : public AudioSourceButton {
    TALLY_COMPONENT(MicButton)
protected:
    Source GetSource() const override;
    std::string_view FallbackPrefix() const override { return "Mic-"; }
    std::string_view FallbackKey() const override { return "button.mic.short"; }
    void SendMute(bool mute, const Source& audio) override;
};

}  // namespace tally
