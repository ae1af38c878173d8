#pragma once
// Lifetime: ties a callback to its owner's life where the callback may run after the owner is
// gone: work posted to the dispatcher, the continuation of a UiPromise, a keychain reply. The owner
// keeps a Lifetime member; the callback captures the Token that Watch() gives (a weak
// reference) and does nothing once the owner is destroyed, or is wrapped by Guard(). A handler
// of another object's Event uses Subscription (engine/Event.h) instead, which also removes the
// handler.
//
// Checks are meant for the owner's thread: the owner may die right after a check passes on
// another one.
#include <memory>
#include <utility>

namespace tally {

class Lifetime {
public:
    // A weak reference to one life of the owner.
    class Token {
    public:
        Token() = default;
        bool Alive() const { return !life_.expired(); }
        explicit operator bool() const { return Alive(); }

    private:
        friend class Lifetime;
        explicit Token(std::weak_ptr<const char> life) : life_(std::move(life)) {}
        std::weak_ptr<const char> life_;
    };

    Lifetime() = default;
    // A copy belongs to a new owner: it shares no life with the original.
    Lifetime(const Lifetime&) : Lifetime() {}
    Lifetime& operator=(const Lifetime&) { return *this; }
    ~Lifetime() = default;

    Token Watch() const { return Token(life_); }

    // `f`, called only while this life lasts.
    template <typename F>
    auto Guard(F f) const {
        return [watch = Watch(), f = std::move(f)](auto&&... args) {
            if (watch) f(std::forward<decltype(args)>(args)...);
        };
    }

    // Ends the current life early: every Token taken so far reports the owner gone; later ones
    // watch the new life.
    void Renew() { life_ = std::make_shared<const char>(); }
    // Ends the owner's life for good, before its destructor: every Token, also one taken later,
    // reports the owner gone.
    void End() { life_.reset(); }

private:
    std::shared_ptr<const char> life_ = std::make_shared<const char>();
};

}  // namespace tally
