#include "panel/AudioSourceButton.h"

#include <charconv>

#include "engine/Fields.h"
#include "link/ServerText.h"
#include "ui/Image.h"
#include "ui/Text.h"

namespace tally {

namespace {

uint32_t ReadGlyph(Fields& fields, std::string_view key) {
    std::string hex = fields.String(key, "");
    if (hex.empty()) return 0;
    uint32_t value = 0;
    auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
    if (ec != std::errc() || end != hex.data() + hex.size()) {
        fields.Warn(key, "expected a hex code point of the icon font, such as \"F36C\"");
        return 0;
    }
    return value;
}

}  // namespace

void AudioSourceButton::Configure(Fields& fields) {
    CommandButton::Configure(fields);
    title = fields.Ref<Text>("title");
    icon = fields.Ref<Image>("icon");
    onSprite = ReadGlyph(fields, "onSprite");
    offSprite = ReadGlyph(fields, "offSprite");
}

void AudioSourceButton::LateUpdate() {
    if (RefreshStats(stats)) UpdateAppearance();
}

void AudioSourceButton::UpdateAppearance() {
    const Source audio = GetSource();
    if (audio.Reported()) {
        SetTitle(title, server_text::ForDisplay(**audio.name));
    } else {
        // int64: index + 1 of the largest index must not overflow.
        std::string fallback(FallbackPrefix());
        fallback += std::to_string(static_cast<int64_t>(index) + 1);
        SetTitle(title, fallback);
    }
    Paint(title, audio.muted ? ColorId::Warning : ColorId::Disabled);
    Paint(icon, audio.muted ? ColorId::Warning : ColorId::Selection);
    if (icon) {
        Sprite sprite = icon->GetSprite();
        sprite.glyph = audio.muted ? offSprite : onSprite;
        icon->SetSprite(sprite);
    }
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
