#pragma once
// Keyboard state as the frame loop sees it: which keys are held, which were released in this
// frame. A key counts as released once per physical release, never per auto-repeat.
#include <set>

namespace tally {

enum class Key {
    Unknown,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    LeftAlt,
    RightAlt,
    AltGr,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    Enter,
    Escape,
    Backspace,
    Delete,
    Left,
    Right,
    Home,
    End,
    Tab,
    Space,
};

class IKeyboard {
public:
    virtual ~IKeyboard() = default;
    virtual bool IsHeld(Key key) const = 0;
    virtual bool WasReleased(Key key) const = 0;
};

// The keyboard state fed by a window backend or a test: Press/Release between frames,
// EndFrame() after each frame forgets the releases.
class KeyboardState : public IKeyboard {
public:
    bool IsHeld(Key key) const override { return held_.count(key) != 0; }
    bool WasReleased(Key key) const override { return released_.count(key) != 0; }
    void Press(Key key) { held_.insert(key); }
    void Release(Key key) {
        if (held_.erase(key) != 0) released_.insert(key);
    }
    void EndFrame() { released_.clear(); }

private:
    std::set<Key> held_;
    std::set<Key> released_;
};

}  // namespace tally
