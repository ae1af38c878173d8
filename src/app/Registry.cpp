#include "app/Registry.h"

#include "engine/ComponentRegistry.h"
#include "ui/UiSystem.h"

namespace tally {

void RegisterAllComponents(ComponentRegistry& registry) {
    RegisterUiComponents(registry);
}

}  // namespace tally
