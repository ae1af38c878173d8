#pragma once
// The one place where every subsystem's components join the registry the screens are built
// with. A subsystem adds its Register...Components call in Registry.cpp.
#include "link/diagnostics/NetworkServices.h"

namespace tally {

class ComponentRegistry;
class IAnalyticsService;

// `analytics`: where the analytics controller sends events (none: nowhere). `network`: the
// interfaces and pinger the gateway sweep uses (none: the sweep refuses to start).
void RegisterAllComponents(ComponentRegistry& registry, IAnalyticsService* analytics = nullptr,
                           NetworkServices network = {});

}  // namespace tally
