#pragma once
// ThemedStars: gives the stars of a star picker the colors of the current theme. A picked star
// shows the selection color, an open one the disabled color, each on a faint card of its own
// color; a theme that loads repaints every star in the state it is in.
// Screen fields: "starsMultiToggle" (the picker), "pickedBackAlpha", "openBackAlpha".
#include "appearance/ThemeBaseElement.h"

namespace tally {

class StarsMultiToggle;

class ThemedStars : public ThemeBaseElement {
    TALLY_COMPONENT(ThemedStars)
public:
    void ApplyTheme(const ColorTheme& theme) override;

protected:
    void Configure(Fields& fields) override;

private:
    StarsMultiToggle* stars_ = nullptr;
    float pickedBackAlpha_ = 0.22f;
    float openBackAlpha_ = 0.19f;
};

}  // namespace tally
