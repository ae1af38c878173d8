#pragma once
// NightModeToggle: the settings toggle that shows and switches night mode. Each time it becomes
// active it mirrors the mode in force (without raising the toggle's event, so showing the
// settings never changes the theme). A switch always ends with the toggle showing the mode
// really in force: with no usable dark theme it falls back to off, which loads "light".
// Screen field: "toggle". Bind the toggle's "onValueChanged" to "NightModeToggle.OnToggle".
#include "engine/Component.h"

namespace tally {

class Toggle;

class NightModeToggle : public Component {
    TALLY_COMPONENT(NightModeToggle)
public:
    NightModeToggle();

    void OnToggle(bool value);

    Toggle* toggle = nullptr;

protected:
    void Configure(Fields& fields) override;
    void OnEnable() override;
};

}  // namespace tally
