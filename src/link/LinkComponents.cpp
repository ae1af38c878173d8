#include "link/LinkComponents.h"

#include "link/DummyServerCommunication.h"
#include "link/ServerCommunication.h"

namespace tally {

void RegisterLinkComponents(ComponentRegistry& registry) {
    registry.Register<ServerCommunication>();
    registry.Register<DummyServerCommunication>();
}

}  // namespace tally
