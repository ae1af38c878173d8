#include "app/Registry.h"

#include "appearance/AppearanceComponents.h"
#include "engine/ComponentRegistry.h"
#include "languages/LanguagesComponents.h"
#include "ui/UiSystem.h"

namespace tally {

void RegisterAllComponents(ComponentRegistry& registry) {
    RegisterUiComponents(registry);
    RegisterAppearanceComponents(registry);
    RegisterLanguagesComponents(registry);
}

}  // namespace tally
