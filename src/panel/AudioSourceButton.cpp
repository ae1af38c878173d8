/*
 * Paints one audio source's name and mute state on a button and turns a tap into a mute request.
 * LateUpdate repaints only when RefreshStats or the fallback title shows a change. Painting,
 * tapping and the accessible state each ask GetSource afresh, so the subclass decides which source
 * is meant.
 */
#include "panel/AudioSourceButton.h"

#include "engine/Fields.h"
#include "languages/LC.h"
#include "link/ServerText.h"
#include "ui/FieldReaders.h"
#include "ui/Image.h"
#include "ui/OpacityGroup.h"
#include "ui/Text.h"

namespace tally {

void AudioSourceButton::Configure(Fields& fields) {
    CommandButton::Configure(fields);
    title = fields.Ref<Text>("title");
    icon = fields.Ref<Image>("icon");
    onSprite = ReadIconGlyph(fields, "onSprite");
    offSprite = ReadIconGlyph(fields, "offSprite");
    opacityGroup = fields.Ref<OpacityGroup>("opacityGroup");
    unreportedAlpha = fields.Float("unreportedAlpha", unreportedAlpha);
}

void AudioSourceButton::LateUpdate() {
    bool changed = RefreshStats(stats);
    // A change of language need not show in the stats, so the wanted fallback is compared with the
    // one last painted.
    if (!GetSource().Reported() && FallbackTitle() != shownFallback_) changed = true;
    if (changed) UpdateAppearance();
}

// Index 2 gives "<word>-3"; the untranslated prefix brings its own dash.
std::string AudioSourceButton::FallbackTitle() const {
    std::string text;
    if (std::optional<std::string> word = LC::Translated(FallbackKey()))
        text = *word + "-";
    else
        text = FallbackPrefix();
    // int64: index + 1 of the largest index must not overflow.
    return text + std::to_string(static_cast<int64_t>(index) + 1);
}

void AudioSourceButton::UpdateAppearance() {
    const Source audio = GetSource();
    if (audio.Reported()) {
        // Reported() guarantees a non-null pointer, a filled optional and a non-empty name, so
        // both dereferences hold.
        SetTitle(title, server_text::ForDisplay(**audio.name));
    } else {
        shownFallback_ = FallbackTitle();
        SetTitle(title, shownFallback_);
    }
    Paint(title, audio.muted ? ColorId::Warning : ColorId::Disabled);
    Paint(icon, audio.muted ? ColorId::Warning : ColorId::Selection);
    if (icon) {
        // Copied and written back so that the sprite's other settings survive the change of glyph.
        Sprite sprite = icon->GetSprite();
        sprite.glyph = audio.muted ? offSprite : onSprite;
        icon->SetSprite(sprite);
    }
    if (opacityGroup) opacityGroup->SetAlpha(audio.Reported() ? 1.f : unreportedAlpha);
}

void AudioSourceButton::OnClick() {
    const Source audio = GetSource();
    if (server && audio.Reported()) SendMute(!audio.muted, audio);
    CommandButton::OnClick();
}

std::optional<bool> AudioSourceButton::AccessibleOn() const {
    const Source audio = GetSource();
    if (!audio.Reported()) return std::nullopt;
    return audio.muted;
}

}  // namespace tally
