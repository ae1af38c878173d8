#pragma once
// Registers the link's diagnostics: NetworkDiscover (made with the given network services),
// NetworkDiscoverView, UIForm and UsageExample. The services are required on purpose: the app
// passes the system's interfaces and pinger, tests pass fakes.
#include "engine/ComponentRegistry.h"
#include "link/diagnostics/NetworkServices.h"

namespace tally {

void RegisterDiagnosticsComponents(ComponentRegistry& registry, NetworkServices services);

}  // namespace tally
