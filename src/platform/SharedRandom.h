#pragma once
// The app's shared random generator. One instance serves the whole app (message identifiers,
// ids of analytics sessions); tests seed it to get repeatable output. UI thread only.
#include <cstdint>
#include <random>
#include <string>

namespace tally {

class SharedRandom {
public:
    SharedRandom() : engine_(std::random_device{}()) {}
    explicit SharedRandom(uint64_t seed) : engine_(seed) {}
    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    std::mt19937_64& Engine() { return engine_; }

private:
    std::mt19937_64 engine_;
};

// A random (version 4) UUID as lower-case text, "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx".
std::string NewUuidV4Text();

}  // namespace tally
