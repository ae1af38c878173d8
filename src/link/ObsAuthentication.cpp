/*
 * Computes the obs-websocket authentication string by running one digest-and-encode helper twice;
 * the helper throws if the digest fails.
 */
#include "link/ObsAuthentication.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace tally {

std::string Base64Sha256(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    // A 32-byte digest gives 4 * ((32 + 2) / 3) = 44 characters; the NUL that EVP_EncodeBlock
    // appends falls on the string's own terminator.
    std::string out(4 * ((length + 2) / 3), '\0');
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), digest,
                                  static_cast<int>(length));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

std::string ObsAuthentication(std::string_view password, std::string_view salt,
                              std::string_view challenge) {
    // The second hash takes the 44 base64 characters, not the raw digest.
    std::string secret = Base64Sha256(std::string(password) + std::string(salt));
    return Base64Sha256(secret + std::string(challenge));
}

}  // namespace tally
