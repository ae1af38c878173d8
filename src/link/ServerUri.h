#pragma once
// ServerUri: a ws:// address taken apart for dialling. Parsing is Boost.URL's, plus the checks
// it does not make: the scheme is ws, the host is not empty, a host that ends in a number is an
// IPv4 address in dotted decimal without leading zeros (never a form the resolver would read
// as octal or hex), and the port is a number from 0 to 65535. Anything else throws
// UrlParseError with a message that names the problem.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tally {

class UrlParseError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

struct ServerUri {
    std::string text;         // as given
    std::string host;         // without brackets for an IPv6 literal
    std::string encodedHost;  // as written in the URL
    uint16_t port = 80;
    std::string target = "/";
    std::string hostHeader;  // host[:port] as the handshake sends it

    static ServerUri Parse(std::string_view url);
};

}  // namespace tally
