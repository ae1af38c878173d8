/*
 * Lists the machine's interfaces and joins each to the gateways of its default routes. List()
 * first builds one entry per interface name from getifaddrs(), then reads the two kernel route
 * tables as text, parses them and matches routes to entries by name. The parsers take text rather
 * than a path and share the line, field and hex helpers. A line with a bad field adds no route,
 * and an unreadable table reads as empty text, so neither stops the listing.
 */
#include "platform/NetworkInterfaces.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tally {

namespace {

constexpr unsigned kRouteUp = 0x0001;       // RTF_UP
constexpr unsigned kRouteGateway = 0x0002;  // RTF_GATEWAY

std::vector<std::string_view> SplitWhitespace(std::string_view line) {
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        // Trailing blanks reach the end with nothing collected, so no empty field is added. The
        // fields are views into the line and last only as long as its text.
        if (i > start) parts.push_back(line.substr(start, i - start));
    }
    return parts;
}

template <typename F>
void ForEachLine(std::string_view text, F&& f) {
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        f(text.substr(0, end));
        // A last line without a newline is still passed on, while a final newline adds no empty
        // line: "a\nb" gives a and b, "a\n" only a.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

bool ParseHex(std::string_view text, unsigned long& out) {
    if (text.empty()) return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
    // The whole field must be hex: "1G" stops at the G and fails.
    return ec == std::errc() && ptr == text.data() + text.size();
}

bool ParseHexBytes(std::string_view text, std::array<uint8_t, 16>& out) {
    if (text.size() != 32) return false;
    for (std::size_t i = 0; i < 16; ++i) {
        unsigned long byte = 0;
        if (!ParseHex(text.substr(i * 2, 2), byte)) return false;
        out[i] = static_cast<uint8_t>(byte);
    }
    return true;
}

std::string ReadFile(const char* path) {
    std::ifstream in(path);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::vector<DefaultRoute> ParseIpv4DefaultRoutes(std::string_view table) {
    std::vector<DefaultRoute> routes;
    // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT; the first line
    // is the header. Addresses are the kernel's 32-bit words in host order.
    ForEachLine(table, [&](std::string_view line) {
        auto parts = SplitWhitespace(line);
        // The mask is field 7 counted from zero, so eight fields are needed. The header has
        // enough, but "Destination" stops being hex at its s, which drops it.
        if (parts.size() < 8) return;
        unsigned long destination = 0, gateway = 0, flags = 0, mask = 0;
        if (!ParseHex(parts[1], destination) || !ParseHex(parts[2], gateway) ||
            !ParseHex(parts[3], flags) || !ParseHex(parts[7], mask))
            return;
        if (destination != 0 || mask != 0 || gateway == 0) return;
        if ((flags & kRouteUp) == 0 || (flags & kRouteGateway) == 0) return;
        const auto word = static_cast<uint32_t>(gateway);
        std::array<uint8_t, 4> bytes{};
        // Copying the word's memory gives network order back: on a little-endian machine
        // "0100A8C0" reads as 0x0100A8C0 and lies in memory as C0 A8 00 01, or 192.168.0.1.
        std::memcpy(bytes.data(), &word, 4);
        routes.emplace_back(std::string(parts[0]), IpAddress::FromV4Bytes(bytes));
    });
    return routes;
}

std::vector<DefaultRoute> ParseIpv6DefaultRoutes(std::string_view table) {
    std::vector<DefaultRoute> routes;
    // destination, prefix length, source, source prefix length, next hop, metric, reference
    // count, use count, flags, device; addresses as 32 hex digits in network order.
    ForEachLine(table, [&](std::string_view line) {
        auto parts = SplitWhitespace(line);
        if (parts.size() < 10) return;
        std::array<uint8_t, 16> destination{}, nextHop{};
        unsigned long prefix = 0, flags = 0;
        if (!ParseHexBytes(parts[0], destination) || !ParseHex(parts[1], prefix) ||
            !ParseHexBytes(parts[4], nextHop) || !ParseHex(parts[8], flags))
            return;
        const auto zero = [](const std::array<uint8_t, 16>& a) {
            return std::all_of(a.begin(), a.end(), [](uint8_t b) { return b == 0; });
        };
        if (!zero(destination) || prefix != 0 || zero(nextHop)) return;
        if ((flags & kRouteUp) == 0 || (flags & kRouteGateway) == 0) return;
        routes.emplace_back(std::string(parts[9]), IpAddress::FromV6Bytes(nextHop));
    });
    return routes;
}

std::vector<NetworkInterface> SystemNetworkInterfaces::List() const {
    std::vector<NetworkInterface> list;
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0) return list;
    for (const ifaddrs* a = all; a; a = a->ifa_next) {
        if (!a->ifa_name) continue;
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const NetworkInterface& n) { return n.name == a->ifa_name; });
        // getifaddrs() gives an entry per address, so a name can come up several times; the first
        // one sets the flags.
        if (it != list.end()) continue;
        NetworkInterface entry;
        entry.name = a->ifa_name;
        // IFF_RUNNING is the kernel's operational state (RFC 2863 "up", or "unknown" for
        // devices such as loopback that do not report one).
        entry.isUp = (a->ifa_flags & IFF_UP) != 0 && (a->ifa_flags & IFF_RUNNING) != 0;
        entry.isLoopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
        list.push_back(std::move(entry));
    }
    freeifaddrs(all);

    const auto attach = [&](const std::vector<DefaultRoute>& routes) {
        for (const auto& route : routes) {
            const auto& [routeName, gateway] = route;
            const std::string& name = routeName;
            auto it = std::find_if(list.begin(), list.end(),
                                   [&](const NetworkInterface& n) { return n.name == name; });
            if (it == list.end()) continue;
            // Routes that differ only in metric, for example, repeat a gateway; it is kept once.
            if (std::find(it->gateways.begin(), it->gateways.end(), gateway) == it->gateways.end())
                it->gateways.emplace_back(gateway);
        }
    };
    // IPv4 goes first because the gateways keep the order in which they are attached.
    attach(ParseIpv4DefaultRoutes(ReadFile("/proc/net/route")));
    attach(ParseIpv6DefaultRoutes(ReadFile("/proc/net/ipv6_route")));
    return list;
}

}  // namespace tally
