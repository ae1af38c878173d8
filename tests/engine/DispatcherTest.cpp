#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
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

using Steady = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Before it sleeps, the host looks for an answer another thread is expected to give soon: it
// comes within the look, the look ends at once with a frame due; it does not, the look ends
// when the expectation does; either way the expectation is used up.
TEST(DispatcherTest, TheLookBeforeSleepingLastsAsLongAsAnAnswerIsExpected) {
    Dispatcher dispatcher;
    dispatcher.BeginFrame(0);  // the first frame, due at once, has run
    dispatcher.EndFrame();
    EXPECT_FALSE(dispatcher.LookBeforeSleeping()) << "nothing expected: sleep at once";

    dispatcher.ExpectSoon(10s);
    auto ring = dispatcher.Waker();
    std::thread answer([&] {
        std::this_thread::sleep_for(5ms);
        ring();
    });
    auto start = Steady::now();
    EXPECT_TRUE(dispatcher.LookBeforeSleeping());
    EXPECT_LT(Steady::now() - start, 5s) << "the answer ends the look";
    answer.join();
    dispatcher.BeginFrame(1);
    dispatcher.EndFrame();
    start = Steady::now();
    EXPECT_FALSE(dispatcher.LookBeforeSleeping());
    EXPECT_LT(Steady::now() - start, 5s) << "the answered expectation is used up";

    dispatcher.ExpectSoon(20ms);
    start = Steady::now();
    EXPECT_FALSE(dispatcher.LookBeforeSleeping()) << "no answer came";
    EXPECT_GE(Steady::now() - start, 20ms);
    EXPECT_FALSE(dispatcher.LookBeforeSleeping()) << "the expectation that passed is used up";
}

}  // namespace
}  // namespace tally::test
