#pragma once
// IpAddress: an IPv4 or IPv6 address as bytes in network order, with its usual text form
// (dotted decimal for IPv4, RFC 5952 for IPv6). A plain value; any thread.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tally {

class IpAddress {
public:
    enum class Family { V4, V6 };

    // Dotted decimal with exactly four parts, or an IPv6 text (a "%scope" suffix is dropped).
    // Anything else is no address.
    static std::optional<IpAddress> Parse(std::string_view text);
    static IpAddress V4(uint8_t a, uint8_t b, uint8_t c, uint8_t d);
    static IpAddress FromV4Bytes(const std::array<uint8_t, 4>& bytes);
    static IpAddress FromV6Bytes(const std::array<uint8_t, 16>& bytes);

    Family GetFamily() const { return family_; }
    bool IsV4() const { return family_ == Family::V4; }
    // The first 4 bytes for IPv4, all 16 for IPv6.
    const std::array<uint8_t, 16>& Bytes() const { return bytes_; }
    // True for IPv4 addresses in 127.0.0.0/8.
    bool IsInLoopbackNetV4() const { return IsV4() && bytes_[0] == 127; }
    std::string ToString() const;

    friend bool operator==(const IpAddress&, const IpAddress&) = default;

private:
    Family family_ = Family::V4;
    std::array<uint8_t, 16> bytes_{};
};

}  // namespace tally
