#pragma once
// ThemeSwatches: the settings row that shows every theme of the controller as a swatch and
// loads the one tapped. At creation it makes one swatch per theme from its template, in the
// controller's order, under its own element (a grid layout there places them). Each swatch is
// painted with its own theme's colors: the disc ("Disc"), its window background; the dot
// ("Dot"), its selection color, with a check mark ("Dot/Check") on the current theme's swatch
// only; the ring ("Ring") around it takes the current theme's font color on the current
// swatch and its disabled color on the others. A tap loads that theme through the controller and
// saves the night-mode choice as the theme says (on for the dark theme, off for any other), so the
// night-mode switch keeps meaning "dark" and "light"; the switch is set to match without
// raising its change event.
// Screen fields: "swatch" (template), "nightModeToggle" (Toggle), "nightModeIcons"
// (TwoIconsToggle).
#include <string>
#include <vector>

#include "appearance/ThemeBaseElement.h"

namespace tally {

struct Template;
class Element;
class Toggle;
class TwoIconsToggle;

class ThemeSwatches : public ThemeBaseElement {
    TALLY_COMPONENT(ThemeSwatches)
public:
    void ApplyTheme(const ColorTheme& theme) override;
    // The swatches made, in the controller's order, with the theme name each loads.
    const std::vector<Element*>& Swatches() const { return swatches_; }
    const std::vector<std::string>& ThemeNames() const { return names_; }
    void Pick(const std::string& themeName);

protected:
    void Configure(Fields& fields) override;
    void Awake() override;

private:
    const Template* swatch_ = nullptr;
    Toggle* nightModeToggle_ = nullptr;
    TwoIconsToggle* nightModeIcons_ = nullptr;
    std::vector<Element*> swatches_;
    std::vector<std::string> names_;
};

}  // namespace tally
