#pragma once
// RunUntil: the tests' one way to wait for something that another thread or a later frame
// brings. It runs `step` (a frame, a drain of the dispatcher) with a short pause between, until
// `done` holds; false when `seconds` pass first.
#include <chrono>
#include <functional>
#include <thread>

namespace tally::test {

inline bool RunUntil(const std::function<bool()>& done, const std::function<void()>& step,
                     double seconds = 5.0,
                     std::chrono::microseconds pause = std::chrono::microseconds(500)) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        step();
        std::this_thread::sleep_for(pause);
    }
    return true;
}

}  // namespace tally::test
