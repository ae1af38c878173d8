/*
 * Paints a row of star images to match a value.
 */
#include "prompts/StarsScale.h"

#include <algorithm>

#include "engine/Fields.h"
#include "ui/Image.h"

namespace tally {

StarsScale::StarsScale() {
    RegisterAction("SetValue", [this](const ActionArg& arg) {
        // An argument that holds no int is ignored, and the stars keep their colors.
        if (const int* v = std::get_if<int>(&arg)) SetValue(*v);
    });
}

void StarsScale::Configure(Fields& fields) {
    stars_ = fields.RefList<Image>("stars");
    enabledColor_ = fields.ColorValue("enabledColor", enabledColor_);
    disabledColor_ = fields.ColorValue("disabledColor", disabledColor_);
}

void StarsScale::SetValue(int value) {
    // A value of 0 becomes 1, so the first star is lit even then; 9 becomes 5.
    value = std::clamp(value, 1, 5);
    for (std::size_t i = 0; i < stars_.size(); ++i)
        if (stars_[i])
            stars_[i]->SetColor(static_cast<int>(i) < value ? enabledColor_ : disabledColor_);
}

}  // namespace tally
