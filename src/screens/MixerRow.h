#pragma once
// MixerRow: one audio input on the mixer screen: its name, its volume in dB, a mute toggle
// (the icon shows the state: speaker in the theme's icon color, crossed-out speaker in the
// warning color) and a fader with the live level meter. What the user does goes to the
// screen's MixerModel through the MixerScreen that built the row.
#include <optional>
#include <string>

#include "appearance/ThemeBaseElement.h"
#include "engine/Event.h"
#include "link/MixerModel.h"

namespace tally {

class MixerScreen;
class ICulture;
class Text;
class Image;
class Button;
class VolumeFader;
class FaderTrack;

class MixerRow : public ThemeBaseElement {
    TALLY_COMPONENT(MixerRow)
public:
    void Init(MixerScreen& screen, std::string inputName);
    const std::string& InputName() const { return inputName_; }
    // The volume and mute state, and separately the levels (20 times a second on 5.x).
    void Show(const MixerModel::Input& input, bool meterShown);
    void ShowLevels(const MixerModel::Input& input, bool meterShown);
    void ApplyTheme(const ColorTheme& theme) override;

    static std::string DbText(float volumeMul, const ICulture& culture);

protected:
    void Configure(Fields& fields) override;

private:
    void PaintMute();

    MixerScreen* screen_ = nullptr;
    std::string inputName_;
    Text* name_ = nullptr;
    Text* db_ = nullptr;
    Button* mute_ = nullptr;
    Image* muteIcon_ = nullptr;
    VolumeFader* fader_ = nullptr;
    FaderTrack* track_ = nullptr;
    bool muted_ = false;
    std::optional<ColorTheme> colorTheme_;
    Subscription clicked_, moved_;
};

}  // namespace tally
