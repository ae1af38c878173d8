#include "panel/StudioButton.h"

#include <charconv>

#include "engine/Fields.h"
#include "link/IServerCommunication.h"
#include "ui/Image.h"
#include "ui/OpacityGroup.h"
#include "ui/Text.h"

namespace tally {

uint32_t ReadGlyphField(Fields& fields, std::string_view key) {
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

void StudioButton::Configure(Fields& fields) {
    CommandButton::Configure(fields);
    title = fields.Ref<Text>("title");
    icon = fields.Ref<Image>("icon");
    opacityGroup = fields.Has("opacityGroup") ? fields.Ref<OpacityGroup>("opacityGroup") : nullptr;
    onSprite = ReadGlyphField(fields, "onSprite");
    offSprite = fields.Has("offSprite") ? ReadGlyphField(fields, "offSprite") : onSprite;
}

void StudioButton::LateUpdate() {
    if (!RefreshStats(stats)) return;
    WatchState();
    UpdateAppearance();
}

void StudioButton::UpdateAppearance() {
    const Look look = GetLook();
    const bool on = look.state == State::On;
    SetTitle(title, look.title);
    Paint(title, on ? look.highlight : ColorId::Disabled);
    Paint(icon, on ? look.highlight : ColorId::Disabled);
    if (icon) {
        Sprite sprite = icon->GetSprite();
        sprite.glyph = on ? onSprite : offSprite;
        if (sprite.glyph != icon->GetSprite().glyph) icon->SetSprite(sprite);
    }
    const float alpha = look.state == State::Dimmed ? kDimmedAlpha : 1.0f;
    if (opacityGroup && opacityGroup->Alpha() != alpha) opacityGroup->SetAlpha(alpha);
}

}  // namespace tally
