#pragma once
// HalfThemeToggle: a toggle whose text and icon keep their authored color while off and take
// the theme's icon color while on; the mark takes the selection color. The theme's font colors
// are not used, and ThemeToggle's first-frame handler is not installed.
// Screen fields: as ThemeToggle ("toggle", "text", "icon").
#include "appearance/ThemeToggle.h"

namespace tally {

class HalfThemeToggle : public ThemeToggle {
    TALLY_COMPONENT(HalfThemeToggle)
public:
    void ApplyTheme(const ColorTheme& theme) override;

    // The on color: the theme's iconColor once a theme has been applied.
    Color selectedFontColor = Color::Clear();
    // The off color: captured at creation from the text as authored, else the icon, else
    // opaque black. No theme changes it.
    Color normalFontColor = Color::Black();

protected:
    void Awake() override;
    void Start() override {}

private:
    void UpdateColor(bool bSelected);
    void OnToggleValueChangedHandler(bool bOn) { UpdateColor(bOn); }
};

}  // namespace tally
