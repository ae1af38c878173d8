// Every test of this binary runs with TALLY_LOOPBACK_ONLY=1: a real pinger made anywhere in
// it refuses addresses outside 127.0.0.0/8, whatever a test hands it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Pinger.h"

namespace {

const bool kLoopbackOnlySet = [] { return setenv("TALLY_LOOPBACK_ONLY", "1", 1) == 0; }();

TEST(LoopbackOnly, IsSetForTheWholeBinary) {
    EXPECT_TRUE(kLoopbackOnlySet);
    EXPECT_TRUE(tally::LoopbackOnlyFromEnvironment());
}

}  // namespace
