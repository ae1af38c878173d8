/*
 * Ties one row's controls to the mixer screen in both directions. Init wires the mute button and
 * the fader so that user input goes up to the screen, while Show and ShowLevels bring the model's
 * values down to the text, fader and meter. A click on mute leaves muted_ alone: the icon turns
 * when a later Show reports the new state.
 */
#include "screens/MixerRow.h"

#include "engine/Fields.h"
#include "link/FaderCurve.h"
#include "platform/Platform.h"
#include "screens/FaderTrack.h"
#include "screens/MixerScreen.h"
#include "screens/VolumeFader.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Text.h"

namespace tally {

namespace {
constexpr uint32_t kSpeaker = 0xF57E;       // volume-high
constexpr uint32_t kSpeakerMuted = 0xF581;  // volume-off
}  // namespace

void MixerRow::Configure(Fields& f) {
    name_ = f.Ref<Text>("name");
    db_ = f.Ref<Text>("db");
    mute_ = f.Ref<Button>("mute");
    muteIcon_ = f.Ref<Image>("muteIcon");
    fader_ = f.Ref<VolumeFader>("fader");
    track_ = f.Ref<FaderTrack>("track");
}

void MixerRow::Init(MixerScreen& screen, std::string inputName) {
    screen_ = &screen;
    inputName_ = std::move(inputName);
    if (name_) name_->SetText(inputName_);
    if (mute_)
        clicked_ = Subscription(mute_->OnClick, [this] {
            if (screen_) screen_->SetMuted(inputName_, !muted_);
        });
    if (fader_)
        moved_ = Subscription(fader_->Moved, [this](float position) {
            // The fader works in positions, the model in volume multipliers, so a position goes
            // through dB on its way out; Show takes the opposite path.
            if (screen_)
                screen_->SetVolume(inputName_,
                                   fader_curve::DbToMul(fader_curve::PositionToDb(position)));
            // Show leaves this text alone during a drag, so it has to be updated here.
            if (db_)
                db_->SetText(DbText(fader_curve::DbToMul(fader_curve::PositionToDb(position)),
                                    GetPlatform().culture));
        });
}

std::string MixerRow::DbText(float volumeMul, const ICulture& culture) {
    const float db = fader_curve::MulToDb(volumeMul);
    // Written as a negated comparison so that NaN also ends here, along with -100 dB and below.
    if (!(db > -100)) return "-\xE2\x88\x9E dB";  // minus infinity
    return culture.FormatFixed(db, 1) + " dB";
}

void MixerRow::Show(const MixerModel::Input& input, bool meterShown) {
    if (fader_) fader_->Show(fader_curve::DbToPosition(fader_curve::MulToDb(input.volumeMul)));
    // During a drag the Moved handler owns the text; a report of an earlier volume would make it
    // jump back.
    if (db_ && !(fader_ && fader_->Dragging()))
        db_->SetText(DbText(input.volumeMul, GetPlatform().culture));
    ShowLevels(input, meterShown);
    if (input.muted != muted_) {
        muted_ = input.muted;
        PaintMute();
    }
}

void MixerRow::ShowLevels(const MixerModel::Input& input, bool meterShown) {
    if (!track_) return;
    track_->SetMeterShown(meterShown);
    std::vector<FaderTrack::Level> levels;
    levels.reserve(input.levels.size());
    for (const auto& l : input.levels) levels.push_back({l.magnitude, l.peak});
    track_->SetLevels(levels);
}

void MixerRow::ApplyTheme(const ColorTheme& theme) {
    colorTheme_ = theme;
    PaintMute();
}

void MixerRow::PaintMute() {
    if (!muteIcon_) return;
    // Changes only the glyph in a copy of the sprite, so its other settings stay.
    Sprite sprite = muteIcon_->GetSprite();
    sprite.glyph = muted_ ? kSpeakerMuted : kSpeaker;
    muteIcon_->SetSprite(sprite);
    // Until ApplyTheme has stored a theme only the glyph follows the state; ApplyTheme then paints
    // again with colors.
    if (!colorTheme_) return;
    muteIcon_->SetColor(colorTheme_->GetColorById(muted_ ? ColorId::Warning : ColorId::Icon));
    // A muted input's fader greys out, as in OBS's own mixer; it still moves the volume.
    if (track_)
        track_->SetColor(
            colorTheme_->GetColorById(muted_ ? ColorId::Disabled : ColorId::Selection));
}

}  // namespace tally
