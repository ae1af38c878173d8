#pragma once
// ToggleButton: one tappable star of the star picker. A tap on its button raises Clicked with
// a copy of its data; SetToggled paints its two images with the on or off colors.
// Screen fields: "data": {"key", "IntValue", "toggledBackColor", "untoggledBackColor",
// "toggledIconColor", "untoggledIconColor"}, "imageBack", "imageIcon" (Image elements),
// "button" (Button element). Asset-callable: "OnClick".
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Geometry.h"

namespace tally {

class Image;
class Button;

class ToggleButton : public Component {
    TALLY_COMPONENT(ToggleButton)
public:
    struct ToggleButtonData {
        std::string key;
        int IntValue = 0;
        Color toggledBackColor = Color::White();
        Color untoggledBackColor = Color::White();
        Color toggledIconColor = Color::White();
        Color untoggledIconColor = Color::White();
    };

    ToggleButton();
    Event<ToggleButtonData> Clicked;

    void OnClick() { Clicked.Raise(data_); }
    void SetToggled(bool value);
    const std::string& Key() const { return data_.key; }
    int IntValue() const { return data_.IntValue; }

    void SetData(ToggleButtonData data) { data_ = std::move(data); }
    void SetParts(Image* back, Image* icon, Button* button) {
        imageBack_ = back;
        imageIcon_ = icon;
        button_ = button;
    }

protected:
    void Configure(Fields& fields) override;
    void Start() override;

private:
    ToggleButtonData data_;
    Image* imageBack_ = nullptr;
    Image* imageIcon_ = nullptr;
    Button* button_ = nullptr;
    Subscription click_;
};

}  // namespace tally
