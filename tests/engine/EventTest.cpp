/*
 * Checks the order in which Event calls its handlers and what happens when that list changes
 * during a raise. Handlers are added with Add, which returns the id Remove takes, or through a
 * Subscription that removes its handler when dropped. Event and Subscription may go in either
 * order.
 */
#include <gtest/gtest.h>

#include "engine/Event.h"

namespace tally {
namespace {

TEST(EventTest, RaisesHandlersInOrderOfAdding) {
    Event<int> e;
    std::vector<int> seen;
    e.Add([&](int v) { seen.push_back(v * 10 + 1); });
    e.Add([&](int v) { seen.push_back(v * 10 + 2); });
    e.Raise(3);
    EXPECT_EQ(seen, (std::vector<int>{31, 32}));
}

TEST(EventTest, RaiseWithoutHandlersDoesNothing) {
    Event<> e;
    EXPECT_FALSE(e.HasHandlers());
    e.Raise();
}

TEST(EventTest, HandlersAddedDuringRaiseRunNextTimeAndRemovedOnesAreSkipped) {
    Event<> e;
    std::vector<std::string> seen;
    HandlerId second = 0;
    e.Add([&] {
        seen.push_back("first");
        // second is captured by reference because its id is assigned only after this handler has
        // been added.
        e.Remove(second);
        e.Add([&] { seen.push_back("late"); });
    });
    second = e.Add([&] { seen.push_back("second"); });
    e.Raise();
    EXPECT_EQ(seen, (std::vector<std::string>{"first"}));
    seen.clear();
    e.Raise();
    // This raise adds another "late" handler, which again has to wait, so the word appears once.
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "late"}));
}

TEST(EventTest, SubscriptionRemovesItselfWhenDropped) {
    Event<> e;
    int calls = 0;
    {
        Subscription s(e, [&] { ++calls; });
        e.Raise();
    }
    e.Raise();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(e.HandlerCount(), 0u);
}

TEST(EventTest, ASubscriptionOutlivingItsEventForgetsIt) {
    auto event = std::make_unique<Event<>>();
    Subscription s(*event, [] {});
    event.reset();
    s.Reset();  // must not touch the freed event
    EXPECT_FALSE(s.Active());
}

}  // namespace
}  // namespace tally
