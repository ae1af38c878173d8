#pragma once
// AudioSourceButton: what the microphone and desktop audio buttons share. The button shows
// one of OBS's audio sources, picked by `index`: its name (or "<prefix><index + 1>" while OBS
// has not reported it; a locale that translates the prefix's word shows "<word>-<index + 1>",
// and the button follows a change of locale), and its mute state as icon and colors: muted ->
// `offSprite`, title and icon in the warning color; unmuted -> `onSprite`, title disabled, icon in
// the selection color. A tap toggles the mute state; a source OBS has not reported (no name, or an
// index the kind does not have) has nothing to mute, so the tap sends nothing and is only reported.
//
// A source OBS has not reported is dimmed as an empty scene slot is: its "opacityGroup" takes
// "unreportedAlpha" (0.1 unless authored), and 1 again once OBS reports the source.
//
// Screen fields: those of CommandButton, "title" (Text), "icon" (Image), "onSprite" and
// "offSprite" (glyphs of the icon font as hex code points, e.g. "F36C"), "opacityGroup",
// "unreportedAlpha".
#include <cstdint>
#include <optional>
#include <string>

#include "link/OBSServerCommands.h"
#include "link/OBSStats.h"
#include "panel/CommandButton.h"

namespace tally {

class Image;
class OpacityGroup;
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
    OpacityGroup* opacityGroup = nullptr;
    float unreportedAlpha = 0.1f;
    OBSStats stats;

protected:
    struct Source {
        const std::optional<std::string>* name = nullptr;  // null: the kind has no such source
        bool muted = false;
        bool Reported() const { return name && *name && !(*name)->empty(); }
    };
    virtual Source GetSource() const = 0;
    virtual std::string_view FallbackPrefix() const = 0;
    // The key of the prefix's word ("Mic" of "Mic-").
    virtual std::string_view FallbackKey() const = 0;
    virtual void SendMute(bool mute, const Source& audio) = 0;

    void Configure(Fields& fields) override;
    void LateUpdate() override;

private:
    std::string FallbackTitle() const;
    std::string shownFallback_;
};

}  // namespace tally
