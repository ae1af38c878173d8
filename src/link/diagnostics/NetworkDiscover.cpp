/*
 * Pings the addresses that share the default gateway's first three octets, one at a time and
 * without blocking a frame. Discover picks the gateway, NetPing builds the target list and sends
 * the first ping, and LateUpdate calls Pump until the list is done or a send fails. While
 * sweeping_ is true, pinger_ is set and a second start is refused; waiting_ means the ping to the
 * current target is still unanswered. Results and warnings alike go through Write.
 */
#include "link/diagnostics/NetworkDiscover.h"

#include "engine/Dispatcher.h"
#include "platform/Log.h"

namespace tally {

namespace {

std::vector<std::string> SplitAtDots(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t dot = text.find('.', start);
        parts.push_back(
            text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) return parts;
        start = dot + 1;
    }
}

}  // namespace

NetworkDiscover::NetworkDiscover() {
    RegisterAction("Discover", [this] { Discover(); });
}

// Delegates so that the Discover action is registered here too; a component made without services
// only warns when asked to sweep.
NetworkDiscover::NetworkDiscover(NetworkServices services) : NetworkDiscover() {
    services_ = std::move(services);
}

// The first gateway that is set wins, in list order, among interfaces that are up and not
// loopback.
std::optional<IpAddress> NetworkDiscover::GetDefaultGateway(const INetworkInterfaces& interfaces) {
    for (const auto& entry : interfaces.List()) {
        if (!entry.isUp || entry.isLoopback) continue;
        for (const auto& gateway : entry.gateways)
            if (gateway) return gateway;
    }
    return std::nullopt;
}

void NetworkDiscover::Discover() {
    if (sweeping_) {
        GetLog().Info("Gateway sweep already running (address " + std::to_string(position_) +
                      " of " + std::to_string(kHostCount) + ")");
        return;
    }
    lines_.clear();
    position_ = 0;
    if (!services_.interfaces || !services_.makePinger) {
        Write("Gateway sweep not started: no network interfaces were given to scan", true);
        return;
    }
    const auto gateway = GetDefaultGateway(*services_.interfaces);
    Write("gateway : " + (gateway ? gateway->ToString() : std::string()));
    NetPing(GetDefaultGateway(*services_.interfaces));
}

void NetworkDiscover::NetPing(const std::optional<IpAddress>& gateway) {
    if (sweeping_) return;
    if (!gateway) {
        Write("Gateway sweep not started: no gateway found", true);
        return;
    }
    const std::string text = gateway->ToString();
    const auto parts = SplitAtDots(text);
    // An address written without dots comes back as one part and stops here, before parts[1] and
    // parts[2] are read.
    if (parts.size() < 3) {
        Write("Gateway sweep not started: the gateway " + text + " has no IPv4 network to sweep",
              true);
        return;
    }
    if (!services_.makePinger) {
        Write("Gateway sweep not started: no pinger was given", true);
        return;
    }
    targets_.clear();
    for (int n = 1; n <= kHostCount; ++n)
        targets_.push_back(parts[0] + "." + parts[1] + "." + parts[2] + "." + std::to_string(n));
    pinger_ = services_.makePinger();
    current_ = 0;
    position_ = 0;
    waiting_ = false;
    sweeping_ = true;
    Pump();
}

void NetworkDiscover::LateUpdate() {
    if (!sweeping_) return;
    Pump();
    if (sweeping_) GetDispatcher().RequestFrame();  // answers are polled frame by frame
}

void NetworkDiscover::OnDisable() {
    // A reply that arrives while no late update runs would be read late as a timeout: ask the
    // current address again once the component is back.
    waiting_ = false;
}

void NetworkDiscover::Pump() {
    // Only answers count towards the limit, so a run of quick replies cannot hold one frame for
    // the whole sweep.
    for (int answers = 0; sweeping_ && answers < kMaxAnswersPerFrame;) {
        if (!waiting_ && !SendCurrent()) return;
        const auto outcome = pinger_->Poll();
        if (!outcome) return;  // hand the frame back; the next late update looks again
        waiting_ = false;
        ++answers;
        Write("!>>" + targets_[current_] +
              (*outcome == IPStatus::Success ? " is active" : " is down"));
        if (++current_ == targets_.size()) {
            sweeping_ = false;
            pinger_.reset();
        }
    }
}

bool NetworkDiscover::SendCurrent() {
    const std::string& target = targets_[current_];
    // position_ counts from 1 for the log, current_ from 0: index 4 is address 5 and host number
    // 5.
    position_ = static_cast<int>(current_) + 1;
    const auto address = IpAddress::Parse(target);
    if (!address) {
        End("Gateway sweep ended: " + target + " is not an IP address");
        return false;
    }
    if (auto error = pinger_->Send(*address, kTimeout)) {
        End("Gateway sweep ended at " + target + ": " + *error);
        return false;
    }
    waiting_ = true;
    return true;
}

// The sweep state is cleared before Write, so a LineWritten handler can start a new sweep at once.
void NetworkDiscover::End(std::string warning) {
    sweeping_ = false;
    waiting_ = false;
    pinger_.reset();
    Write(std::move(warning), true);
}

// The line is taken by value, so it stays valid if a handler calls Discover, which empties lines_.
void NetworkDiscover::Write(std::string line, bool warning) {
    if (warning)
        GetLog().Warning(line);
    else
        GetLog().Info(line);
    lines_.push_back(line);
    LineWritten.Raise(line);
}

}  // namespace tally
