/*
 * Turns a button's click into the Clicked event and paints two images on request. Configure()
 * reads the data, Start() subscribes to the button, and a tap then passes through OnClick() to the
 * listeners. No on or off state is kept here, so the owner must remember it and call SetToggled()
 * again after changing the colors.
 */
#include "prompts/ToggleButton.h"

#include "engine/Fields.h"
#include "engine/Screen.h"
#include "ui/Button.h"
#include "ui/Image.h"

namespace tally {

ToggleButton::ToggleButton() {
    RegisterAction("OnClick", [this] { OnClick(); });
}

void ToggleButton::Configure(Fields& fields) {
    if (const auto* raw = fields.Raw("data")) {
        if (const auto* object = raw->if_object()) {
            // A second reader over the nested object; each current value is passed as the fallback
            // for its key.
            Fields data(fields.GetScreen(), fields.Self(), *object, fields.File());
            data_.key = data.String("key", data_.key);
            data_.IntValue = data.Int("IntValue", data_.IntValue);
            data_.toggledBackColor = data.ColorValue("toggledBackColor", data_.toggledBackColor);
            data_.untoggledBackColor =
                data.ColorValue("untoggledBackColor", data_.untoggledBackColor);
            data_.toggledIconColor = data.ColorValue("toggledIconColor", data_.toggledIconColor);
            data_.untoggledIconColor =
                data.ColorValue("untoggledIconColor", data_.untoggledIconColor);
        } else {
            fields.Warn("data", "expected an object");
        }
    }
    imageBack_ = fields.Ref<Image>("imageBack");
    imageIcon_ = fields.Ref<Image>("imageIcon");
    button_ = fields.Ref<Button>("button");
}

void ToggleButton::Start() {
    // Without a button, OnClick() can still be reached directly or through the action.
    if (!button_) return;
    click_ = Subscription(button_->OnClick, [this] { OnClick(); });
}

void ToggleButton::SetToggled(bool value) {
    if (imageBack_) imageBack_->SetColor(value ? data_.toggledBackColor : data_.untoggledBackColor);
    if (imageIcon_) imageIcon_->SetColor(value ? data_.toggledIconColor : data_.untoggledIconColor);
}

}  // namespace tally
