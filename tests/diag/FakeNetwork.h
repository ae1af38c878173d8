#pragma once
// Fakes for the gateway sweep: interface lists and a pinger that answers from a script and
// records every address it was asked to ping.
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "link/diagnostics/NetworkServices.h"

namespace tally::test {

inline IpAddress Ip(const std::string& text) {
    return *IpAddress::Parse(text);
}

inline NetworkInterface Interface(std::string name, bool up, bool loopback,
                                  std::vector<std::string> gateways) {
    NetworkInterface entry{std::move(name), up, loopback, {}};
    for (const auto& g : gateways)
        entry.gateways.push_back(g.empty() ? std::nullopt : IpAddress::Parse(g));
    return entry;
}

// What every ScriptedPinger of one test shares: the script and the record.
struct PingScript {
    std::set<std::string> active;         // these answer with Success, the rest time out
    int pollsBeforeAnswer = 0;            // polls that see nothing before the outcome
    std::optional<std::string> refuseAt;  // Send() to this address fails with refusal
    std::string refusal = "refused by the test";
    std::vector<std::string> sent;  // every Send(), in order
    int pingersMade = 0;
};

class ScriptedPinger : public IPinger {
public:
    explicit ScriptedPinger(std::shared_ptr<PingScript> script) : script_(std::move(script)) {}
    std::optional<std::string> Send(const IpAddress& address, std::chrono::milliseconds) override {
        const std::string text = address.ToString();
        if (script_->refuseAt == text) return script_->refusal;
        script_->sent.push_back(text);
        target_ = text;
        pollsLeft_ = script_->pollsBeforeAnswer;
        return std::nullopt;
    }
    std::optional<IPStatus> Poll() override {
        if (!target_) return std::nullopt;
        if (pollsLeft_-- > 0) return std::nullopt;
        const bool up = script_->active.count(*target_) != 0;
        target_.reset();
        return up ? IPStatus::Success : IPStatus::TimedOut;
    }

private:
    std::shared_ptr<PingScript> script_;
    std::optional<std::string> target_;
    int pollsLeft_ = 0;
};

inline PingerFactory ScriptedPingers(std::shared_ptr<PingScript> script) {
    return [script] {
        ++script->pingersMade;
        return std::make_unique<ScriptedPinger>(script);
    };
}

}  // namespace tally::test
