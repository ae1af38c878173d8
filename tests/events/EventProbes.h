#pragma once
// Probe components for the event bus tests: a listener and a sender that write what they see
// into a shared journal, registered under names a screen asset can use.
#include <boost/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/Fields.h"
#include "events/IEventListener.h"
#include "events/IEventSender.h"
#include "support/TestPlatform.h"

namespace tally::test {

struct Journal {
    std::vector<std::string> lines;
};

// Records "<name>:<key>" for each event; throws on the key in "throwOn".
class ProbeListener : public Component, public IEventListener {
    TALLY_COMPONENT(ProbeListener)
public:
    explicit ProbeListener(Journal* journal = nullptr) : journal_(journal) {}
    void OnEvent(EventData data) override {
        journal_->lines.push_back(name_ + ":" + data.Key);
        payloads.push_back(data.Payload);
        if (onEvent) onEvent(data);
        if (!throwOn_.empty() && data.Key == throwOn_) throw std::runtime_error("listener failed");
    }
    std::function<void(const EventData&)> onEvent;
    std::vector<std::shared_ptr<const void>> payloads;

protected:
    void Configure(Fields& f) override {
        name_ = f.String("name", "L");
        throwOn_ = f.String("throwOn", "");
    }

private:
    Journal* journal_;
    std::string name_;
    std::string throwOn_;
};

// Raises each key of "onEnable" when enabled; Send() raises one on demand.
class ProbeSender : public Component, public EventSender {
    TALLY_COMPONENT(ProbeSender)
public:
    void Send(std::string key) { Post(std::move(key)); }
    void SendWithPayload(std::string key, std::shared_ptr<const void> payload) {
        PostEvent.Raise(EventData{std::move(key), std::move(payload)});
    }

protected:
    void Configure(Fields& f) override { onEnable_ = f.StringList("onEnable"); }
    void OnEnable() override {
        for (const auto& k : onEnable_) Send(k);
    }

private:
    std::vector<std::string> onEnable_;
};

// Records "late:<name>" at each late update, to show the frame goes on after a failure.
class ProbeTicker : public Component {
    TALLY_COMPONENT(ProbeTicker)
public:
    explicit ProbeTicker(Journal* journal = nullptr) : journal_(journal) {}

protected:
    void LateUpdate() override { journal_->lines.push_back("tick"); }

private:
    Journal* journal_;
};

inline void RegisterProbes(ComponentRegistry& registry, Journal& journal) {
    registry.Register("ProbeListener",
                      [&journal] { return std::make_unique<ProbeListener>(&journal); });
    registry.Register("ProbeTicker",
                      [&journal] { return std::make_unique<ProbeTicker>(&journal); });
    registry.Register<ProbeSender>();
}

template <typename T>
T* FindFirst(Screen& screen, std::string_view path) {
    Element* e = screen.FindByPath(path);
    return e ? e->GetComponent<T>() : nullptr;
}

}  // namespace tally::test
