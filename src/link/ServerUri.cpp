#include "link/ServerUri.h"

#include <boost/url/parse.hpp>
#include <charconv>

namespace tally {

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
