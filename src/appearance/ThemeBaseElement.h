#pragma once
// ThemeBaseElement: the base of every component that takes its colors from the current theme.
// At creation (Awake) it paints once with the controller's current theme, if there is one, and
// subscribes to ColorThemeController::OnThemeLoad; every theme that loads afterwards reaches
// ApplyTheme, also while the element is hidden, so hidden screens show the right colors when
// shown again. At destruction (OnDestroy) it unsubscribes. An element created while there is no
// controller keeps its authored colors for good.
//
// Subclasses override ApplyTheme and nothing else of this class. One that needs creation or
// destruction work of its own overrides Awake / OnDestroy and calls this class's step at the
// end of its own.
#include <memory>

#include "appearance/ColorTheme.h"
#include "engine/Component.h"
#include "engine/Event.h"

namespace tally {

class ColorThemeController;

class ThemeBaseElement : public Component {
public:
    // Paints from `theme`. Called at creation with the current theme and with every theme
    // that loads afterwards; nothing else calls it.
    virtual void ApplyTheme(const ColorTheme& theme);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnThemeLoad(const ColorTheme& theme) { ApplyTheme(theme); }

    // Ends with this element or with the controller, whichever goes first.
    Subscription themeLoad_;
};

}  // namespace tally
