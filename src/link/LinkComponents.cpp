/*
 * Registers the three server communication components of the link with the given registry, one
 * Register call for each type.
 */
#include "link/LinkComponents.h"

#include "link/DummyServerCommunication.h"
#include "link/ReadOnlyServerCommunication.h"
#include "link/ServerCommunication.h"

namespace tally {

void RegisterLinkComponents(ComponentRegistry& registry) {
    registry.Register<ServerCommunication>();
    registry.Register<DummyServerCommunication>();
    registry.Register<ReadOnlyServerCommunication>();
}

}  // namespace tally
