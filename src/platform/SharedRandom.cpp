/*
 * Ranged integers come from the instance's engine; UUIDs use a separate per-thread generator.
 */
#include "platform/SharedRandom.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

namespace tally {

int SharedRandom::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Both ends are inclusive here: Range(1, 7) draws 1 to 6.
    std::uniform_int_distribution<int> dist(minInclusive, maxExclusive - 1);
    return dist(engine_);
}

std::string NewUuidV4Text() {
    static thread_local boost::uuids::random_generator generator;
    return boost::uuids::to_string(generator());
}

}  // namespace tally
