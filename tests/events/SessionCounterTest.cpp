#include <gtest/gtest.h>

#include "events/EventsComponents.h"
#include "events/SessionCounter.h"
#include "support/TestPlatform.h"

namespace tally::test {
namespace {

struct Observed {
    int currentSession;
    bool firstRun;
    int storedAfter;
};

// One run of the app in a fresh process: the class-wide count is forgotten, the preferences
// carry over. The run lasts `seconds` of the fake real-time clock at one-second frames.
Observed SimulateRun(MemoryPreferences& prefs, double seconds, int counters = 1) {
    SessionCounter::ResetClassState();
    TestPlatform tp;
    tp.preferences = prefs;
    auto screen = tp.MakeScreen();
    Element& root = screen->AddRoot("Counters");
    for (int i = 0; i < counters; ++i) root.AddComponent<SessionCounter>();
    screen->StartElement(root);
    FrameLoop loop(*screen, tp.dispatcher, tp.preferences);
    // The popup controller's read at start comes before any counter has started.
    Observed seen{SessionCounter::CurrentSession(tp.preferences),
                  SessionCounter::IsFirstRun(tp.preferences), 0};
    for (double t = 0; t <= seconds; t += 1.0) {
        tp.clock.now = t;
        loop.RunFrame();
        EXPECT_EQ(SessionCounter::CurrentSession(tp.preferences), seen.currentSession)
            << "the count read during a run never changes";
        EXPECT_EQ(SessionCounter::IsFirstRun(tp.preferences), seen.firstRun);
    }
    seen.storedAfter = tp.preferences.GetInt("SessionsCount", -99);
    prefs = tp.preferences;
    return seen;
}

TEST(SessionCounterTest, CountsEachRunThatLastsAMinuteOnce) {
    struct Step {
        const char* what;
        double seconds;
        int counters;
        Observed expected;
    };
    const Step steps[] = {
        {"new device, closed after 30 s", 30, 1, {0, true, -99}},
        {"again a first run, lasts a minute", 61, 1, {0, true, 1}},
        {"second run, lasts an hour", 3600, 1, {1, false, 2}},
        {"two counters in one run still add one", 90, 2, {2, false, 3}},
        {"closed after 59 s", 59, 1, {3, false, 3}},
        {"the next run reads the same count", 60, 1, {3, false, 4}},
    };
    MemoryPreferences prefs;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        Observed got = SimulateRun(prefs, s.seconds, s.counters);
        EXPECT_EQ(got.currentSession, s.expected.currentSession);
        EXPECT_EQ(got.firstRun, s.expected.firstRun);
        EXPECT_EQ(got.storedAfter, s.expected.storedAfter);
    }
}

TEST(SessionCounterTest, ANegativeStoredCountIsAFirstRunAndCountsOnFromThere) {
    MemoryPreferences prefs;
    prefs.SetInt("SessionsCount", -5);
    Observed got = SimulateRun(prefs, 60);
    EXPECT_EQ(got.currentSession, -5);
    EXPECT_TRUE(got.firstRun);
    EXPECT_EQ(got.storedAfter, -4);
}

// The minute mark stores and saves at once, inside the late update: a kill a second later
// (before the frame's own save) still keeps the run.
TEST(SessionCounterTest, TheMinuteMarkSavesExplicitlyInTheLateUpdate) {
    SessionCounter::ResetClassState();
    TestPlatform tp;
    tp.preferences.SetInt("SessionsCount", 7);
    tp.preferences.Save();
    auto screen = tp.MakeScreen();
    Element& root = screen->AddRoot("C");
    auto& counter = root.AddComponent<SessionCounter>();
    screen->StartElement(root);
    tp.clock.now = 59.9;
    screen->RunStarts();
    screen->RunLateUpdates();
    EXPECT_EQ(tp.preferences.SaveCount(), 1);
    EXPECT_TRUE(counter.WaitingForTimestamp());
    tp.clock.now = 60.0;
    screen->RunLateUpdates();
    EXPECT_EQ(tp.preferences.GetInt("SessionsCount"), 8);
    EXPECT_EQ(tp.preferences.SaveCount(), 2);
    EXPECT_FALSE(tp.preferences.IsDirty());
    EXPECT_FALSE(counter.WaitingForTimestamp());
    SessionCounter::ResetClassState();
}

}  // namespace
}  // namespace tally::test
