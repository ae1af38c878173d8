// Addresses and the kernel's route tables as text; the system list is only read (the loopback
// interface must show up as loopback), never pinged.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/NetworkInterfaces.h"

namespace tally {
namespace {

// Each text is parsed and written back. The scope in fe80::1%eth0 is accepted but not kept, and a
// part with a leading zero such as 01 is refused, as are a missing part, a part above 255 and a
// host name.
TEST(IpAddress, ParsesAndWritesBothFamilies) {
    struct Case {
        const char* text;
        std::optional<std::string> written;  // none: not an address
    };
    const Case cases[] = {
        {"127.0.0.1", "127.0.0.1"},
        {"192.168.0.254", "192.168.0.254"},
        {"fe80::1", "fe80::1"},
        {"fe80::1%eth0", "fe80::1"},
        {"::1", "::1"},
        {"127.0.0", std::nullopt},
        {"127.0.0.256", std::nullopt},
        {"127.0.0.01", std::nullopt},
        {"", std::nullopt},
        {"localhost", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto address = IpAddress::Parse(c.text);
        // Asserted, not expected, because the comparison below dereferences c.written and relies
        // on both sides agreeing.
        ASSERT_EQ(address.has_value(), c.written.has_value());
        if (address) {
            EXPECT_EQ(address->ToString(), *c.written);
        }
    }
    EXPECT_TRUE(IpAddress::Parse("127.200.0.1")->IsInLoopbackNetV4());
    EXPECT_FALSE(IpAddress::Parse("128.0.0.1")->IsInLoopbackNetV4());
    EXPECT_FALSE(IpAddress::Parse("::1")->IsInLoopbackNetV4());
}

// A row yields a route only if its destination is zero and its flags hold both 1 (up) and 2
// (gateway), so 0003 passes and 0002 does not. The row that is too short is skipped without
// spoiling the others.
TEST(RouteTables, IPv4DefaultRoutesInTableOrder) {
    // Words are in host order: 0100A8C0 is 192.168.0.1 on a little-endian machine.
    const std::string table =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"   // on-link, no gateway
        "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"   // default via .1
        "wlan0\t00000000\t0101A8C0\t0002\t0\t0\t600\t00000000\t0\t0\t0\n"  // not up
        "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
        "tun0\t0000000A\t0100000A\t0003\t0\t0\t0\t000000FF\t0\t0\t0\n"  // gateway, not default
        "broken line\n";
    const auto routes = ParseIpv4DefaultRoutes(table);
    // The table text is fixed in little-endian words, so the addresses are compared only on such a
    // machine; the number of routes and their interface names must hold on either kind.
    const bool littleEndian = [] {
        const uint16_t one = 1;
        return *reinterpret_cast<const uint8_t*>(&one) == 1;
    }();
    ASSERT_EQ(routes.size(), 2u);
    EXPECT_EQ(routes[0].first, "eth0");
    EXPECT_EQ(routes[1].first, "wlan0");
    if (littleEndian) {
        EXPECT_EQ(routes[0].second.ToString(), "192.168.0.1");
        EXPECT_EQ(routes[1].second.ToString(), "192.168.1.1");
    }
}

TEST(RouteTables, IPv6DefaultRoutesThroughANextHop) {
    // Thirty-two hex zeros, the all-zero IPv6 address: as a destination with prefix 00 it means
    // the default route, as a next hop it means there is none.
    const std::string z = "00000000000000000000000000000000";
    const std::string table =
        z + " 00 " + z +
        " 00 fe800000000000000000000000000001 00000400 00000001 00000000 00450003 eth0\n" +
        "fe800000000000000000000000000000 40 " + z + " 00 " + z +
        " 00000100 00000001 00000000 00000001 eth0\n" +                             // on-link
        z + " 00 " + z + " 00 " + z + " ffffffff 00000001 00000000 00200200 lo\n";  // unreachable
    const auto routes = ParseIpv6DefaultRoutes(table);
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_EQ(routes[0].first, "eth0");
    EXPECT_EQ(routes[0].second.ToString(), "fe80::1");
}

TEST(SystemNetworkInterfaces, ListsTheLoopbackInterfaceAsLoopback) {
    const auto list = SystemNetworkInterfaces().List();
    auto lo = std::find_if(list.begin(), list.end(),
                           [](const NetworkInterface& n) { return n.name == "lo"; });
    // Must stop the test here, since lo is dereferenced next.
    ASSERT_NE(lo, list.end());
    EXPECT_TRUE(lo->isLoopback);
    EXPECT_TRUE(lo->isUp);
    for (const auto& entry : list) EXPECT_FALSE(entry.name.empty());
}

}  // namespace
}  // namespace tally
