/*
 * Recognises and parses a connection link found in free text. LooksLikeLink and FindLink test only
 * for the scheme, so Parse can still refuse a text they accept. Parse works in stages, from
 * trimming and the syntax check to the port, the host and the password, and returns either a
 * complete link or the reason for the first rule broken.
 */
#include "link/ConnectLink.h"

#include <boost/url/parse.hpp>
#include <cctype>

namespace tally {

namespace {

// Only text is lowered, so prefix must already be lower case, as kScheme is.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

bool ConnectLink::LooksLikeLink(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    return StartsWithNoCase(text, kScheme);
}

size_t ConnectLink::FindLink(std::string_view text) {
    for (size_t at = 0; at + kScheme.size() <= text.size(); ++at)
        if (StartsWithNoCase(text.substr(at), kScheme)) return at;
    return std::string_view::npos;
}

std::variant<ConnectLink, std::string> ConnectLink::Parse(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    if (!StartsWithNoCase(text, kScheme)) return std::string("it does not start with obsws://");
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return std::string("it holds control characters");
    auto parsed = boost::urls::parse_uri(text);
    if (!parsed) return std::string("it is not a valid link");
    const boost::urls::url_view& url = *parsed;
    if (url.has_userinfo()) return std::string("it names a user");
    if (url.has_query() || url.has_fragment()) return std::string("it has a query or a fragment");
    if (url.host_type() == boost::urls::host_type::none || url.encoded_host().empty())
        return std::string("it has no host");
    if (url.host_type() == boost::urls::host_type::ipvfuture)
        return std::string("its host is not an address");
    if (!url.has_port() || url.port().empty()) return std::string("it has no port");
    std::string_view port = url.port();
    // port_number() gives 0 for a number that does not fit 16 bits, so 70000 is refused here
    // although it has five digits.
    if (port.size() > 5 || url.port_number() == 0)
        return std::string("its port is not a number from 1 to 65535");
    ConnectLink link;
    link.host = url.host_type() == boost::urls::host_type::ipv6
                    ? std::string(url.host_ipv6_address().to_string())
                    : std::string(url.host());
    link.port = std::to_string(url.port_number());
    std::string_view path = url.encoded_path();
    if (!path.empty() && path != "/") {
        path.remove_prefix(1);
        // The slash is looked for before decoding, so a%2Fb passes and gives the password a/b,
        // while a/b itself is refused.
        if (path.find('/') != std::string_view::npos)
            return std::string("its password part holds a \"/\"");
        std::string password = std::string(url.path()).substr(1);
        // Decoding can bring in control characters that the first check could not see, such as
        // %0A.
        for (char c : password)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                return std::string("its password holds control characters");
        link.password = std::move(password);
    }
    // host() is percent-decoded, so a name written as a%2Fb shows its slash only now.
    if (link.host.find_first_of("/@ ") != std::string::npos)
        return std::string("its host is not an address");
    return link;
}

}  // namespace tally
