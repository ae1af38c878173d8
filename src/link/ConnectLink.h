#pragma once
// ConnectLink: an "obsws://host:port/password" link, as OBS's "Show Connect Info" gives it
// (also as a QR code). The host may be a name, an IPv4 address or a bracketed IPv6 address;
// the port is required (1 to 65535); the password is the whole path after the first "/",
// percent-decoded, and may be absent. Anything else (another scheme, a user name, a query, a
// fragment, a second "/", control characters) is refused as a whole, with a reason: a link is
// either applied completely or not at all.
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tally {

struct ConnectLink {
    std::string host;  // IPv6 without brackets
    std::string port;  // decimal, as in the link
    std::optional<std::string> password;

    static constexpr std::string_view kScheme = "obsws://";
    // Whether a text is meant as a link (it starts with the scheme, in any case), so a field can
    // tell a link from an address.
    static bool LooksLikeLink(std::string_view text);
    // Where a link starts in a text (one pasted after what a field held), or npos.
    static size_t FindLink(std::string_view text);
    // The link, or the reason it is refused.
    static std::variant<ConnectLink, std::string> Parse(std::string_view text);
};

}  // namespace tally
