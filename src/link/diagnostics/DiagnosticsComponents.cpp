/*
 * Puts the diagnostics components into the registry; the network one goes in as a factory holding
 * its own copy of the services, so instances made later still have them.
 */
#include "link/diagnostics/DiagnosticsComponents.h"

#include "link/diagnostics/NetworkDiscover.h"
#include "link/diagnostics/NetworkDiscoverView.h"
#include "link/diagnostics/UIForm.h"
#include "link/diagnostics/UsageExample.h"

namespace tally {

void RegisterDiagnosticsComponents(ComponentRegistry& registry, NetworkServices services) {
    registry.Register(std::string(NetworkDiscover::kTypeName),
                      [services] { return std::make_unique<NetworkDiscover>(services); });
    registry.Register<NetworkDiscoverView>();
    registry.Register<UIForm>();
    registry.Register<UsageExample>();
}

}  // namespace tally
