/*
 * Registers the toolkit's concrete component types with the given registry, one Register call per
 * type. Selectable, the base class behind Toggle, is not registered itself, so a new concrete
 * component needs its own line here.
 */
#include "engine/ComponentRegistry.h"
#include "ui/Button.h"
#include "ui/GridLayout.h"
#include "ui/Image.h"
#include "ui/InputField.h"
#include "ui/MirrorInRightToLeft.h"
#include "ui/OpacityGroup.h"
#include "ui/OrientationRect.h"
#include "ui/Text.h"
#include "ui/Toggle.h"
#include "ui/UiSystem.h"

namespace tally {

void RegisterUiComponents(ComponentRegistry& registry) {
    registry.Register<Image>();
    registry.Register<Text>();
    registry.Register<Button>();
    registry.Register<Toggle>();
    registry.Register<InputField>();
    registry.Register<OpacityGroup>();
    registry.Register<GridLayout>();
    registry.Register<OrientationRect>();
    registry.Register<MirrorInRightToLeft>();
}

}  // namespace tally
