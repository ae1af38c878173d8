/*
 * Adds the appearance components, from the theme controller to the themed elements and toggles, to
 * the registry that it is given. It keeps no state of its own and creates no component.
 */
#include "appearance/AppearanceComponents.h"

#include "appearance/ColorThemeController.h"
#include "appearance/ColorThemeSprite.h"
#include "appearance/HalfThemeToggle.h"
#include "appearance/NightModeToggle.h"
#include "appearance/ThemeButton.h"
#include "appearance/ThemeElement.h"
#include "appearance/ThemeMassElement.h"
#include "appearance/ThemeSwatches.h"
#include "appearance/ThemeToggle.h"
#include "appearance/TwoIconsToggle.h"
#include "engine/ComponentRegistry.h"

namespace tally {

void RegisterAppearanceComponents(ComponentRegistry& registry) {
    // The class is given as a template argument, so each component's full header must be included
    // above; a new appearance component needs both its include and a line here.
    registry.Register<ColorThemeController>();
    registry.Register<ThemeElement>();
    registry.Register<ThemeButton>();
    registry.Register<ThemeToggle>();
    registry.Register<HalfThemeToggle>();
    registry.Register<ThemeMassElement>();
    registry.Register<ColorThemeSprite>();
    registry.Register<TwoIconsToggle>();
    registry.Register<NightModeToggle>();
    registry.Register<ThemeSwatches>();
}

}  // namespace tally
