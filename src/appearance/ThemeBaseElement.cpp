/*
 * Ties an element to the theme controller with a first paint, a held subscription and its release.
 */
#include "appearance/ThemeBaseElement.h"

#include "appearance/ColorThemeController.h"

namespace tally {

void ThemeBaseElement::ApplyTheme(const ColorTheme&) {}

void ThemeBaseElement::Awake() {
    ColorThemeController* controller = ColorThemeController::instance();
    if (!controller) return;
    // With no current theme only this paint is skipped; the subscription still follows, so the
    // first load paints the element.
    if (const ColorTheme* theme = controller->currentTheme()) ApplyTheme(*theme);
    themeLoad_ = Subscription(controller->OnThemeLoad,
                              [this](const ColorTheme& theme) { OnThemeLoad(theme); });
}

void ThemeBaseElement::OnDestroy() {
    themeLoad_.Reset();
}

}  // namespace tally
