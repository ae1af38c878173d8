#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Dispatcher.h"
#include "support/TestPlatform.h"

namespace tally::test {
namespace {

// Posted work that throws ends there, as a component's hook does: the warning names it, and the
// work posted after it still runs in the same drain.
TEST(DispatcherTest, WorkThatThrowsIsLoggedAndTheRestOfTheBatchRuns) {
    TestPlatform tp;
    Dispatcher dispatcher;
    std::vector<std::string> ran;
    dispatcher.Post([&] { ran.push_back("first"); });
    dispatcher.Post([] { throw std::runtime_error("broken reply"); });
    dispatcher.Post([] { throw 42; });
    dispatcher.Post([&] { ran.push_back("last"); });
    EXPECT_EQ(dispatcher.Drain(&tp.log), 4u);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "last"}));
    EXPECT_EQ(tp.sink.Count(LogLevel::Warning, "Exception in posted work: broken reply"), 1);
    EXPECT_EQ(tp.sink.Count(LogLevel::Warning, "Exception in posted work"), 2);
    EXPECT_TRUE(dispatcher.Empty());
}

}  // namespace
}  // namespace tally::test
