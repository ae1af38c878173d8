#pragma once
#include "engine/ComponentRegistry.h"

namespace tally {

// Registers the OBS link's components: ServerCommunication, DummyServerCommunication.
void RegisterLinkComponents(ComponentRegistry& registry);

}  // namespace tally
