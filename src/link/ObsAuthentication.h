#pragma once
// The authentication string both obs-websocket lines ask for:
// base64(sha256(base64(sha256(password + salt)) + challenge)). The password never leaves the
// caller in any other form.
#include <string>
#include <string_view>

namespace tally {

std::string ObsAuthentication(std::string_view password, std::string_view salt,
                              std::string_view challenge);

// base64 of the SHA-256 digest of `text`.
std::string Base64Sha256(std::string_view text);

}  // namespace tally
