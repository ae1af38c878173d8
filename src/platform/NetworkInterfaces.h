#pragma once
// The system's network interfaces with their up and loopback flags and their gateways.
// INetworkInterfaces is the seam: the app wires SystemNetworkInterfaces, tests hand in a
// FixedNetworkInterfaces list. Nothing picks the system's list by default, so a test cannot
// reach this machine's real networks by forgetting to set something.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/IpAddress.h"

namespace tally {

struct NetworkInterface {
    std::string name;
    bool isUp = false;  // operational status up (administratively up and running)
    bool isLoopback = false;
    // Gateway entries in the system's order (IPv4 routes first, then IPv6); an entry may
    // carry no address.
    std::vector<std::optional<IpAddress>> gateways;
};

class INetworkInterfaces {
public:
    virtual ~INetworkInterfaces() = default;
    // The interfaces in the system's order.
    virtual std::vector<NetworkInterface> List() const = 0;
};

// A list given by its owner: the fake for tests and demos.
class FixedNetworkInterfaces : public INetworkInterfaces {
public:
    FixedNetworkInterfaces() = default;
    explicit FixedNetworkInterfaces(std::vector<NetworkInterface> list)
        : interfaces(std::move(list)) {}
    std::vector<NetworkInterface> List() const override { return interfaces; }

    std::vector<NetworkInterface> interfaces;
};

// The machine's own interfaces. On Linux: getifaddrs() for the interfaces and their flags, in
// the kernel's order, and the default routes of /proc/net/route and /proc/net/ipv6_route for
// the gateways. An unreadable route table gives interfaces without gateways.
class SystemNetworkInterfaces : public INetworkInterfaces {
public:
    std::vector<NetworkInterface> List() const override;
};

// A default route's interface name and gateway, in the table's order.
using DefaultRoute = std::pair<std::string, IpAddress>;
// Reads the text of /proc/net/route: routes to 0.0.0.0/0 that are up and go through a
// gateway. Lines that do not read are skipped.
std::vector<DefaultRoute> ParseIpv4DefaultRoutes(std::string_view table);
// Reads the text of /proc/net/ipv6_route: routes to ::/0 through a non-zero next hop.
std::vector<DefaultRoute> ParseIpv6DefaultRoutes(std::string_view table);

}  // namespace tally
