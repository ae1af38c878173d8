#pragma once
// AudioSourceButton: what the microphone and desktop audio buttons share. The button shows
// one of OBS's audio sources, picked by `index`: its name (or "<prefix><index + 1>" while OBS
// has not reported it), and its mute state as icon and colors: muted -> `offSprite`, title and
// icon in the warning color; unmuted -> `onSprite`, title disabled, icon in the selection color.
// A tap toggles the mute state; a source OBS has not reported (no name, or an index the kind
// does not have) has nothing to mute, so the tap sends nothing and is only reported.
//
// Screen fields: those of CommandButton, "title" (Text), "icon" (Image), "onSprite" and
// "offSprite" (glyphs of the icon font as hex code points, e.g. "F36C").
#include <cstdint>
#include <optional>
#include <string>

#include "link/OBSServerCommands.h"
#include "link/OBSStats.h"
#include "panel/CommandButton.h"

namespace tally {

class Image;
class Text;

class AudioSourceButton : public CommandButton {
public:
    void UpdateAppearance() override;
    void OnClick() override;
    // Muted, once OBS reported the source.
    std::optional<bool> AccessibleOn() const override;

    Text* title = nullptr;
    Image* icon = nullptr;
    uint32_t onSprite = 0;
    uint32_t offSprite = 0;
    OBSStats stats;

protected:
    struct Source {
        const std::optional<std::string>* name = nullptr;  // null: the kind has no such source
        bool muted = false;
        bool Reported() const { return name && *name && !(*name)->empty(); }
    };
    virtual Source GetSource() const = 0;
    virtual std::string_view FallbackPrefix() const = 0;
    virtual void SendMute(bool mute, const Source& audio) = 0;

    void Configure(Fields& fields) override;
    void LateUpdate() override;
};

}  // namespace tally
