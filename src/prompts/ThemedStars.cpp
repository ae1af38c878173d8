/*
 * Writes the theme's colors into each star's data, then repaints the star from the picker's
 * current value.
 */
#include "prompts/ThemedStars.h"

#include "engine/Fields.h"
#include "prompts/StarsMultiToggle.h"

namespace tally {

void ThemedStars::Configure(Fields& fields) {
    stars_ = fields.Ref<StarsMultiToggle>("starsMultiToggle");
    pickedBackAlpha_ = fields.Float("pickedBackAlpha", pickedBackAlpha_);
    openBackAlpha_ = fields.Float("openBackAlpha", openBackAlpha_);
}

void ThemedStars::ApplyTheme(const ColorTheme& theme) {
    if (!stars_) return;
    auto faint = [](Color c, float alpha) {
        c.a = alpha;
        return c;
    };
    for (ToggleButton* star : stars_->ToggleButtons()) {
        if (!star) continue;
        // Edits a copy, since SetData() replaces the whole struct and the key and IntValue must
        // survive.
        ToggleButton::ToggleButtonData data = star->Data();
        data.toggledIconColor = theme.selectionColor;
        data.toggledBackColor = faint(theme.selectionColor, pickedBackAlpha_);
        data.untoggledIconColor = theme.disabledColor;
        data.untoggledBackColor = faint(theme.disabledColor, openBackAlpha_);
        star->SetData(std::move(data));
        // SetData() paints nothing itself; with Value 3, star 3 gets the picked colors and star 4
        // the open ones.
        star->SetToggled(star->IntValue() <= stars_->Value());
    }
}

}  // namespace tally
