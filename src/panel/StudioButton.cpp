/*
 * Runs the shared cycle of the studio buttons: refresh the stats copy, mark the shown state on the
 * server, then paint what GetLook returns. Derived kinds supply the decisions and leave the
 * widgets to this base.
 */
#include "panel/StudioButton.h"

#include "engine/Fields.h"
#include "link/IServerCommunication.h"
#include "ui/FieldReaders.h"
#include "ui/Image.h"
#include "ui/OpacityGroup.h"
#include "ui/Text.h"

namespace tally {

void StudioButton::Configure(Fields& fields) {
    CommandButton::Configure(fields);
    title = fields.Ref<Text>("title");
    icon = fields.Ref<Image>("icon");
    opacityGroup = fields.Has("opacityGroup") ? fields.Ref<OpacityGroup>("opacityGroup") : nullptr;
    onSprite = ReadIconGlyph(fields, "onSprite");
    // onSprite must be read first, as it is the fallback that keeps one glyph for both states.
    offSprite = fields.Has("offSprite") ? ReadIconGlyph(fields, "offSprite") : onSprite;
}

void StudioButton::LateUpdate() {
    if (!RefreshStats(stats)) return;
    // Overrides use server without a null test, so it must be set whenever RefreshStats returns
    // true.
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
        // Edits a copy so the sprite's other values survive, and sets it only when the glyph
        // differs.
        Sprite sprite = icon->GetSprite();
        sprite.glyph = on ? onSprite : offSprite;
        if (sprite.glyph != icon->GetSprite().glyph) icon->SetSprite(sprite);
    }
    const float alpha = look.state == State::Dimmed ? kDimmedAlpha : 1.0f;
    if (opacityGroup && opacityGroup->Alpha() != alpha) opacityGroup->SetAlpha(alpha);
}

}  // namespace tally
