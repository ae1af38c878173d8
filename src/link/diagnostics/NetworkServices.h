#pragma once
// What the gateway sweep needs of the device: the list of network interfaces and a way to make
// a pinger. There is deliberately no default: the app hands in the system's services, tests
// and demos hand in fakes (an interface whose gateway is 127.0.0.1), so nothing sweeps this
// machine's real networks unless someone wired it so.
#include "platform/NetworkInterfaces.h"
#include "platform/Pinger.h"

namespace tally {

struct NetworkServices {
    const INetworkInterfaces* interfaces = nullptr;  // not owned; outlives the components
    PingerFactory makePinger;
};

}  // namespace tally
