/*
 * Sends one IPv4 echo request at a time and recognises its answer among the packets that arrive.
 * Send() drops the previous request, checks the address, opens a socket if there is none, then
 * records the target, sequence number and deadline. Poll() drains the socket without waiting and
 * hands each packet to Match(), which compares it with those records; the first match or the
 * passed deadline ends the request. The socket kind chosen in Open() decides whether packets start
 * with an IP header and whether the identifier is compared.
 */
#include "platform/Pinger.h"

#include <linux/icmp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>

namespace tally {

namespace {

constexpr uint8_t kEchoReply = 0;
constexpr uint8_t kDestinationUnreachable = 3;
constexpr uint8_t kEchoRequest = 8;
constexpr uint8_t kTimeExceeded = 11;
constexpr std::size_t kHeader = 8;
constexpr std::string_view kPayload =
    "abcdefghijklmnopqrstuvwabcdefghi";  // 32 bytes, as common pings send

// The Internet checksum: big-endian 16-bit words are added, carries are folded back into the low
// half, and the result is inverted. The words 0x0800 and 0xF801 add up to 0x10001, fold to 0x0002
// and give 0xFFFD.
uint16_t Checksum(const unsigned char* data, std::size_t size) {
    uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
    // An odd last byte counts as the high half of a word padded with zero.
    if (size % 2) sum += static_cast<uint32_t>(data[size - 1] << 8);
    while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

uint16_t Read16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

std::string Errno(int error) {
    return std::strerror(error);
}

int OpenSocket(int type) {
    int fd = socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    return fd;
}

}  // namespace

std::string_view IPStatusName(IPStatus status) {
    switch (status) {
        case IPStatus::Success:
            return "Success";
        case IPStatus::TimedOut:
            return "TimedOut";
        case IPStatus::DestinationUnreachable:
            return "DestinationUnreachable";
        case IPStatus::TimeExceeded:
            return "TimeExceeded";
    }
    return "Unknown";
}

bool LoopbackOnlyFromEnvironment() {
    const char* value = std::getenv("TALLY_LOOPBACK_ONLY");
    return value && std::string_view(value) == "1";
}

IcmpPinger::IcmpPinger(bool loopbackOnly) : loopbackOnly_(loopbackOnly) {
    std::random_device device;
    identifier_ = static_cast<uint16_t>(device());
}

IcmpPinger::~IcmpPinger() {
    if (fd_ >= 0) close(fd_);
}

IcmpPinger::SocketKind IcmpPinger::Probe() {
    // The same order as in Open(), so the answer is the kind Send() would get.
    for (auto [type, kind] :
         {std::pair{SOCK_DGRAM, SocketKind::Unprivileged}, std::pair{SOCK_RAW, SocketKind::Raw}}) {
        int fd = OpenSocket(type);
        if (fd >= 0) {
            close(fd);
            return kind;
        }
    }
    return SocketKind::None;
}

std::optional<std::string> IcmpPinger::Open() {
    // An open socket is reused; a failed attempt leaves fd_ negative, so the next Send() tries
    // both kinds again.
    if (fd_ >= 0) return std::nullopt;
    fd_ = OpenSocket(SOCK_DGRAM);
    if (fd_ >= 0) {
        kind_ = SocketKind::Unprivileged;
        return std::nullopt;
    }
    // Kept now because the next socket() call may overwrite errno.
    const int dgramError = errno;
    fd_ = OpenSocket(SOCK_RAW);
    if (fd_ < 0) {
        const int rawError = errno;
        return "ICMP echo is not permitted on this system: no unprivileged ICMP socket (" +
               Errno(dgramError) + "; see net.ipv4.ping_group_range) and no raw socket (" +
               Errno(rawError) + "; needs CAP_NET_RAW)";
    }
    kind_ = SocketKind::Raw;
    // A raw socket sees every ICMP packet of the host: keep only the kinds that answer us.
    icmp_filter filter{};
    // A set bit blocks that type. Clearing bits 0, 3 and 11 gives 0xFFFFF7F6.
    filter.data = ~((1U << kEchoReply) | (1U << kDestinationUnreachable) | (1U << kTimeExceeded));
    setsockopt(fd_, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
    return std::nullopt;
}

std::optional<std::string> IcmpPinger::Send(const IpAddress& address,
                                            std::chrono::milliseconds timeout) {
    // Cleared before any check, so a Send() that fails leaves nothing for Poll() to report, not
    // even the previous request.
    outstanding_ = false;
    early_.reset();
    if ((loopbackOnly_ || LoopbackOnlyFromEnvironment()) && !address.IsInLoopbackNetV4())
        return "refusing to ping " + address.ToString() +
               ": only 127.0.0.0/8 may be pinged (TALLY_LOOPBACK_ONLY)";
    if (!address.IsV4())
        return "cannot ping " + address.ToString() + ": only IPv4 echo is supported";
    if (auto error = Open()) return error;

    // Late replies to an abandoned request carry an older number, which Match() rejects.
    ++sequence_;
    unsigned char packet[kHeader + kPayload.size()] = {};
    packet[0] = kEchoRequest;
    packet[4] = static_cast<unsigned char>(identifier_ >> 8);
    packet[5] = static_cast<unsigned char>(identifier_);
    packet[6] = static_cast<unsigned char>(sequence_ >> 8);
    packet[7] = static_cast<unsigned char>(sequence_);
    std::memcpy(packet + kHeader, kPayload.data(), kPayload.size());
    // Computed while bytes 2 and 3 are still zero, as the checksum covers its own field; a value
    // already stored there would change the sum.
    const uint16_t sum = Checksum(packet, sizeof packet);
    packet[2] = static_cast<unsigned char>(sum >> 8);
    packet[3] = static_cast<unsigned char>(sum);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    std::memcpy(&to.sin_addr, address.Bytes().data(), 4);
    target_ = address;
    deadline_ = std::chrono::steady_clock::now() + timeout;
    if (sendto(fd_, packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) <
        0) {
        const int error = errno;
        // No route to the host is an answer about the host, not a refusal to ping.
        if (error != ENETUNREACH && error != EHOSTUNREACH)
            return "echo request to " + address.ToString() + " not sent: " + Errno(error);
        // Poll() reports this on its next call, so the caller sees it like any other outcome.
        early_ = IPStatus::DestinationUnreachable;
    }
    outstanding_ = true;
    return std::nullopt;
}

std::optional<IPStatus> IcmpPinger::Poll() {
    if (!outstanding_) return std::nullopt;
    if (early_) {
        outstanding_ = false;
        return std::exchange(early_, std::nullopt);
    }
    unsigned char buffer[1500];
    // Reads until the queue is empty, so unrelated packets cannot hold back an answer queued
    // behind them. The deadline is checked only afterwards: an answer already waiting wins even
    // when the caller polls late.
    for (;;) {
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        ssize_t n = recvfrom(fd_, buffer, sizeof buffer, MSG_DONTWAIT,
                             reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;  // EAGAIN: nothing more now; other errors count as no answer
        }
        const bool fromTarget = std::memcmp(&from.sin_addr, target_.Bytes().data(), 4) == 0;
        if (auto status = Match(buffer, static_cast<std::size_t>(n), fromTarget)) {
            outstanding_ = false;
            return status;
        }
    }
    if (std::chrono::steady_clock::now() >= deadline_) {
        outstanding_ = false;
        return IPStatus::TimedOut;
    }
    return std::nullopt;
}

std::optional<IPStatus> IcmpPinger::Match(const unsigned char* packet, std::size_t size,
                                          bool fromTarget) const {
    // A raw socket hands over the IP header too; an unprivileged one only the ICMP message,
    // with our identifier replaced by the kernel's (it delivers only our own replies).
    if (kind_ == SocketKind::Raw) {
        if (size < 20) return std::nullopt;
        // The low four bits count 32-bit words: 0x45 gives 5 * 4 = 20 bytes, and IP options make
        // it longer.
        const std::size_t ipHeader = static_cast<std::size_t>(packet[0] & 0x0f) * 4;
        if (ipHeader < 20 || size < ipHeader + kHeader) return std::nullopt;
        packet += ipHeader;
        size -= ipHeader;
    } else if (size < kHeader) {
        return std::nullopt;
    }
    const bool checkIdentifier = kind_ == SocketKind::Raw;
    const uint8_t type = packet[0];
    if (type == kEchoReply) {
        if (!fromTarget || Read16(packet + 6) != sequence_) return std::nullopt;
        // Replies to other pingers on the host arrive here too, so the sequence number alone would
        // not be enough.
        if (checkIdentifier && Read16(packet + 4) != identifier_) return std::nullopt;
        return IPStatus::Success;
    }
    if (type == kDestinationUnreachable || type == kTimeExceeded) {
        // The error quotes our request: its IP header, then the first 8 bytes of our ICMP.
        const unsigned char* quoted = packet + kHeader;
        // Both paths above leave at least kHeader bytes, so this cannot wrap below zero.
        const std::size_t rest = size - kHeader;
        if (rest < 20) return std::nullopt;
        const std::size_t innerHeader = static_cast<std::size_t>(quoted[0] & 0x0f) * 4;
        if (innerHeader < 20 || rest < innerHeader + kHeader) return std::nullopt;
        const unsigned char* inner = quoted + innerHeader;
        // Bytes 16 to 19 of an IPv4 header are the destination. The quoted one is compared, not
        // the sender, because a router on the way may send the error.
        if (std::memcmp(quoted + 16, target_.Bytes().data(), 4) != 0) return std::nullopt;
        if (inner[0] != kEchoRequest || Read16(inner + 6) != sequence_) return std::nullopt;
        if (checkIdentifier && Read16(inner + 4) != identifier_) return std::nullopt;
        return type == kTimeExceeded ? IPStatus::TimeExceeded : IPStatus::DestinationUnreachable;
    }
    return std::nullopt;
}

}  // namespace tally
