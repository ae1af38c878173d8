#pragma once
// The real-time clock: seconds since the app started, unaffected by pauses of the frame loop.
#include <chrono>

namespace tally {

class IClock {
public:
    virtual ~IClock() = default;
    virtual double RealtimeSinceStartup() const = 0;
};

class SteadyClock : public IClock {
public:
    SteadyClock() : start_(std::chrono::steady_clock::now()) {}
    double RealtimeSinceStartup() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_;
};

// A clock that moves only when a test says so.
class FakeClock : public IClock {
public:
    double RealtimeSinceStartup() const override { return now; }
    void Advance(double seconds) { now += seconds; }
    double now = 0.0;
};

}  // namespace tally
