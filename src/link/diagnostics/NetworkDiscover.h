#pragma once
// NetworkDiscover: a diagnostic that finds the device's default gateway and pings every host
// address of the gateway's /24, one after the other, writing for each whether it answered:
//   "gateway : <gateway>"            then, for n = 1 ... 254 in order,
//   "!>><a.b.c.n> is active"         or "!>><a.b.c.n> is down"
// The sweep starts only when Discover() is called (the diagnostics screen's button), never by
// itself. It runs on the UI thread without blocking a frame: one echo request is outstanding at
// a time, and each late update polls it (answers already there are taken in the same frame, up
// to a few per frame). A sweep that cannot go on ends with a warning naming why.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "link/diagnostics/NetworkServices.h"

namespace tally {

class NetworkDiscover : public Component {
    TALLY_COMPONENT(NetworkDiscover)
public:
    static constexpr int kHostCount = 254;
    static constexpr std::chrono::milliseconds kTimeout{50};

    // Without services a sweep only logs that there is nothing to scan with.
    NetworkDiscover();
    explicit NetworkDiscover(NetworkServices services);
    void SetServices(NetworkServices services) { services_ = std::move(services); }

    // The start-up steps: logs "gateway : " and the default gateway, then sweeps its network.
    // Ignored (with a log line) while a sweep runs.
    void Discover();
    // The first gateway address of the first up, non-loopback interface that has one; any
    // address family.
    static std::optional<IpAddress> GetDefaultGateway(const INetworkInterfaces& interfaces);
    // Starts the sweep of the gateway's /24 and returns at its first wait.
    void NetPing(const std::optional<IpAddress>& gateway);

    bool IsSweeping() const { return sweeping_; }
    // The number (1 ... 254) of the address being pinged, or of the last one when the sweep
    // ended; 0 before any sweep.
    int Position() const { return position_; }
    int Total() const { return kHostCount; }
    // The lines of the last sweep, oldest first (they also went to the platform log).
    const std::vector<std::string>& Lines() const { return lines_; }
    Event<const std::string&> LineWritten;

protected:
    void LateUpdate() override;
    void OnDisable() override;

private:
    static constexpr int kMaxAnswersPerFrame = 32;
    void Pump();
    bool SendCurrent();
    void Write(std::string line, bool warning = false);
    void End(std::string warning);

    NetworkServices services_;
    std::vector<std::string> targets_;
    std::size_t current_ = 0;
    int position_ = 0;
    bool sweeping_ = false;
    bool waiting_ = false;
    std::unique_ptr<IPinger> pinger_;
    std::vector<std::string> lines_;
};

}  // namespace tally
