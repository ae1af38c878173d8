/*
 * Converts between address text and network-order bytes through the system's inet_pton and
 * inet_ntop. IPv4 uses the first 4 of the 16 bytes.
 */
#include "platform/IpAddress.h"

#include <arpa/inet.h>

#include <cstring>

namespace tally {

std::optional<IpAddress> IpAddress::Parse(std::string_view text) {
    std::string s(text);
    if (auto percent = s.find('%');
        percent != std::string::npos && s.find(':') != std::string::npos)
        s.resize(percent);
    IpAddress out;
    // glibc's inet_pton takes four decimal parts only: no octal, hex or short forms.
    if (inet_pton(AF_INET, s.c_str(), out.bytes_.data()) == 1) {
        out.family_ = Family::V4;
        return out;
    }
    if (inet_pton(AF_INET6, s.c_str(), out.bytes_.data()) == 1) {
        out.family_ = Family::V6;
        return out;
    }
    return std::nullopt;
}

IpAddress IpAddress::V4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return FromV4Bytes({a, b, c, d});
}

IpAddress IpAddress::FromV4Bytes(const std::array<uint8_t, 4>& bytes) {
    IpAddress out;
    out.family_ = Family::V4;
    // The other 12 bytes stay zero, which the defaulted comparison relies on, as it compares all
    // 16.
    std::memcpy(out.bytes_.data(), bytes.data(), 4);
    return out;
}

IpAddress IpAddress::FromV6Bytes(const std::array<uint8_t, 16>& bytes) {
    IpAddress out;
    out.family_ = Family::V6;
    out.bytes_ = bytes;
    return out;
}

std::string IpAddress::ToString() const {
    // Sized for the longest IPv6 text, so either family fits.
    char buffer[INET6_ADDRSTRLEN] = {};
    inet_ntop(IsV4() ? AF_INET : AF_INET6, bytes_.data(), buffer, sizeof buffer);
    return buffer;
}

}  // namespace tally
