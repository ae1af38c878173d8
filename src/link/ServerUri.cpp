#include "link/ServerUri.h"

#include <algorithm>
#include <boost/url/parse.hpp>
#include <cctype>
#include <charconv>

namespace tally {

namespace {

// Whether the last label of a host name (a trailing dot aside) is a number, decimal or "0x"
// hex. The resolver reads such a name as inet_aton does: "127.000.000.010" as octal
// (127.0.0.8), "127.1" as 127.0.0.1, "2130706433" as one 32-bit number. No DNS name ends so,
// so it can only be meant as an IPv4 address.
bool EndsInNumber(std::string_view host) {
    if (!host.empty() && host.back() == '.') host.remove_suffix(1);
    std::string_view last = host.substr(host.rfind('.') + 1);
    auto all = [](std::string_view digits, int (*is)(int)) {
        return std::all_of(digits.begin(), digits.end(),
                           [is](char c) { return is(static_cast<unsigned char>(c)) != 0; });
    };
    if (last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X'))
        return all(last.substr(2), std::isxdigit);
    return !last.empty() && all(last, std::isdigit);
}

}  // namespace

ServerUri ServerUri::Parse(std::string_view url) {
    auto parsed = boost::urls::parse_uri(url);
    if (!parsed)
        throw UrlParseError("Invalid URL '" + std::string(url) + "': " + parsed.error().message());
    const auto& u = *parsed;
    if (u.scheme() != "ws")
        throw UrlParseError("Invalid URL '" + std::string(url) + "': the scheme is not ws");
    ServerUri out;
    out.text = std::string(url);
    if (u.host_type() == boost::urls::host_type::ipv6)
        out.host = u.host_ipv6_address().to_string();
    else
        out.host = std::string(u.encoded_host());
    out.encodedHost = std::string(u.encoded_host());
    if (out.host.empty())
        throw UrlParseError("Invalid URL '" + std::string(url) + "': the host is empty");
    // Boost.URL takes only dotted decimal without leading zeros as IPv4; any other numeric
    // host would reach the resolver and be read in some other base.
    if (u.host_type() == boost::urls::host_type::name && EndsInNumber(out.host))
        throw UrlParseError("Invalid URL '" + std::string(url) + "': '" + out.host +
                            "' is not an IPv4 address (four numbers from 0 to 255, without "
                            "leading zeros)");
    if (u.has_port()) {
        std::string_view digits = u.port();
        unsigned value = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() ||
            value > 65535)
            throw UrlParseError("Invalid URL '" + std::string(url) +
                                "': the port is not a number from 0 to 65535");
        out.port = static_cast<uint16_t>(value);
    }
    std::string path(u.encoded_path());
    // Boost.URL reads "ws://host:12ab" as port 12 and path "ab"; after a host a path must
    // start with "/".
    if (!path.empty() && path.front() != '/')
        throw UrlParseError("Invalid URL '" + std::string(url) +
                            "': the port is not a number from 0 to 65535");
    if (!path.empty()) out.target = path;
    if (u.has_query()) out.target.append("?").append(u.encoded_query());
    out.hostHeader = std::string(u.encoded_host_and_port());
    return out;
}

}  // namespace tally
