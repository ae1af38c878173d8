#pragma once
// ICMP echo (ping) without blocking: Send() starts one request, Poll() tells its outcome once
// it is known. The caller polls from its frame loop, so no thread is needed and nothing waits.
// One request is outstanding at a time; a new Send() abandons the previous one.
//
// Safety: with TALLY_LOOPBACK_ONLY=1 in the environment (the tests set it), or when made with
// loopbackOnly, a pinger refuses every address outside 127.0.0.0/8.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/IpAddress.h"

namespace tally {

enum class IPStatus { Success, TimedOut, DestinationUnreachable, TimeExceeded };
std::string_view IPStatusName(IPStatus status);

class IPinger {
public:
    virtual ~IPinger() = default;
    // Starts one echo request. Returns the error when the platform refuses to send it (no
    // ICMP socket is allowed, an address the pinger will not ping); nothing is outstanding then.
    virtual std::optional<std::string> Send(const IpAddress& address,
                                            std::chrono::milliseconds timeout) = 0;
    // Never blocks. The outcome of the outstanding request once known (a reply, an error reply,
    // or the timeout), reported once; nothing while it is pending or when nothing is outstanding.
    virtual std::optional<IPStatus> Poll() = 0;
};

using PingerFactory = std::function<std::unique_ptr<IPinger>()>;

// True when TALLY_LOOPBACK_ONLY is "1".
bool LoopbackOnlyFromEnvironment();

// The system's ICMP echo over IPv4. It opens an unprivileged ICMP socket (SOCK_DGRAM,
// IPPROTO_ICMP; Linux allows it to the groups in net.ipv4.ping_group_range) and falls back to
// a raw socket (needs CAP_NET_RAW). When neither opens, Send() fails with a text that says so.
class IcmpPinger : public IPinger {
public:
    enum class SocketKind { None, Unprivileged, Raw };

    explicit IcmpPinger(bool loopbackOnly = false);
    ~IcmpPinger() override;
    IcmpPinger(const IcmpPinger&) = delete;
    IcmpPinger& operator=(const IcmpPinger&) = delete;

    std::optional<std::string> Send(const IpAddress& address,
                                    std::chrono::milliseconds timeout) override;
    std::optional<IPStatus> Poll() override;

    // The socket in use, once the first Send() opened one.
    SocketKind Kind() const { return kind_; }
    // Which socket kind this process may open now (opens and closes one; sends nothing).
    static SocketKind Probe();

private:
    std::optional<std::string> Open();
    std::optional<IPStatus> Match(const unsigned char* packet, std::size_t size,
                                  bool fromTarget) const;

    bool loopbackOnly_;
    int fd_ = -1;
    SocketKind kind_ = SocketKind::None;
    uint16_t identifier_ = 0;
    uint16_t sequence_ = 0;
    bool outstanding_ = false;
    std::optional<IPStatus> early_;  // an outcome known when sending (an unreachable network)
    IpAddress target_;
    std::chrono::steady_clock::time_point deadline_{};
};

}  // namespace tally
