#pragma once
// Event<Args...>: a multicast callback. Handlers run synchronously in the order they were
// added. Raise() walks a snapshot, so handlers may add or remove handlers while it runs: a
// handler added during a raise first runs at the next raise; a handler removed during a raise
// is skipped from then on (its owner may already be gone). Raising with no handler does nothing.
// Not thread-safe: events live on the UI thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Lifetime.h"

namespace tally {

using HandlerId = uint64_t;

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    // An event belongs to its owner: a copy starts without handlers.
    Event(const Event&) {}
    Event& operator=(const Event&) { return *this; }
    ~Event() { Clear(); }

    HandlerId Add(Handler handler) {
        auto entry = std::make_shared<Entry>(Entry{nextId_++, std::move(handler), true});
        entries_.push_back(entry);
        return entry->id;
    }

    // Removes the handler added under `id`; unknown ids are ignored.
    void Remove(HandlerId id) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->live = false;
                entries_.erase(it);
                return;
            }
        }
    }

    void Clear() {
        for (auto& e : entries_) e->live = false;
        entries_.clear();
    }

    void Raise(Args... args) const {
        if (entries_.empty()) return;
        auto snapshot = entries_;
        for (const auto& e : snapshot)
            if (e->live) e->handler(args...);
    }

    std::size_t HandlerCount() const { return entries_.size(); }
    bool HasHandlers() const { return !entries_.empty(); }
    // Expires when the event is destroyed; a Subscription checks it before removing itself.
    Lifetime::Token Life() const { return life_.Watch(); }

private:
    struct Entry {
        HandlerId id;
        Handler handler;
        bool live;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    HandlerId nextId_ = 1;
    Lifetime life_;
};

// A subscription that removes itself when it goes out of scope (or is reset), for subscribers
// that may die before the event's owner. Whichever of the two goes first, nothing dangles: a
// subscription whose event is already gone just forgets it.
class Subscription {
public:
    Subscription() = default;
    template <typename... Args>
    Subscription(Event<Args...>& event, typename Event<Args...>::Handler handler) {
        HandlerId id = event.Add(std::move(handler));
        remove_ = [&event, id, life = event.Life()] {
            if (life) event.Remove(id);
        };
    }
    Subscription(Subscription&& other) noexcept : remove_(std::exchange(other.remove_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            remove_ = std::exchange(other.remove_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset() {
        if (remove_) std::exchange(remove_, nullptr)();
    }
    // Forgets the event without touching it (the event is already gone).
    void Release() { remove_ = nullptr; }
    bool Active() const { return static_cast<bool>(remove_); }

private:
    std::function<void()> remove_;
};

}  // namespace tally
