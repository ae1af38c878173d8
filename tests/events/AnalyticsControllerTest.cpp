/*
 * Checks the ids and parameters the analytics controller adds to an event before it reaches the
 * service. A probe sender posts a key, the bus hands it to the controller in the next frame, and a
 * recording service keeps the result for inspection. A run of the app is one object, and a restart
 * is a second one built over the preferences the first left behind.
 */
#include <gtest/gtest.h>

#include <regex>

#include "events/AnalyticsController.h"
#include "events/EventManager.h"
#include "events/EventProbes.h"
#include "events/EventsComponents.h"
#include "platform/AnalyticsService.h"

namespace tally::test {
namespace {

// One run of the app: a screen with the bus, the analytics controller and a sender, over
// preferences that outlive the run.
struct AppRun {
    AppRun(MemoryPreferences& prefs, RecordingAnalyticsService& service) {
        tp.preferences = prefs;
        RegisterEventsComponents(tp.registry, &service);
        RegisterProbes(tp.registry, journal);
        screen = tp.MakeScreen();
        screen->LoadJson(boost::json::parse(R"({"roots": [
            {"name": "Bus", "components": [{"type": "EventManager"}]},
            {"name": "Analytics", "components": [{"type": "AnalyticsController"}]},
            {"name": "S", "components": [{"type": "ProbeSender"}]}]})"),
                         "test.json");
        loop = std::make_unique<FrameLoop>(*screen, tp.dispatcher, tp.preferences);
        loop->RunFrame();
    }
    // Posting only queues the event; the frame after it delivers, so the service has the record
    // when this returns.
    void Send(const std::string& key) {
        FindFirst<ProbeSender>(*screen, "/S")->Send(key);
        loop->RunFrame();
    }
    AnalyticsController& Controller() {
        return *FindFirst<AnalyticsController>(*screen, "/Analytics");
    }

    TestPlatform tp;
    Journal journal;
    std::unique_ptr<Screen> screen;
    std::unique_ptr<FrameLoop> loop;
};

std::string Param(const RecordingAnalyticsService::Record& r, const char* key) {
    return std::string(r.parameters.at(key).as_string());
}

// Five groups of lower-case hex digits, 8-4-4-4-12. The third starts with the version, 4, and the
// fourth with 8, 9, a or b, whose top two bits are the variant 10: 9 is 1001.
const std::regex kUuidV4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

TEST(AnalyticsControllerTest, SessionIdPerRunUserIdPerInstallation) {
    MemoryPreferences prefs;
    RecordingAnalyticsService service;
    {
        AppRun first(prefs, service);
        first.Send("ConnectionOpened");
        first.Send("ConnectionClosed");
        EXPECT_EQ(first.tp.sink.Count(LogLevel::Info, "Analytics event: ConnectionOpened"), 1);
        EXPECT_EQ(first.tp.preferences.GetString("user_id"), Param(service.events[0], "UserId"));
        // Carries the stored user id into the second run; without it the user ids compared below
        // would differ.
        prefs = first.tp.preferences;
    }
    {
        AppRun second(prefs, service);
        second.Send("PopupRate");
    }
    ASSERT_EQ(service.events.size(), 3u);
    const auto& a = service.events[0];
    const auto& b = service.events[1];
    const auto& c = service.events[2];
    EXPECT_EQ(a.name, "ConnectionOpened");
    EXPECT_TRUE(std::regex_match(Param(a, "SessionId"), kUuidV4));
    EXPECT_TRUE(std::regex_match(Param(a, "UserId"), kUuidV4));
    EXPECT_EQ(Param(a, "SessionId"), Param(b, "SessionId"));
    EXPECT_NE(Param(a, "SessionId"), Param(c, "SessionId"));
    EXPECT_EQ(Param(a, "UserId"), Param(c, "UserId"));
    EXPECT_NE(Param(a, "SessionId"), Param(a, "UserId"));
}

// Ids are made with the first event, not at start-up. Initialized() shows that the controller was
// ready, so the missing key is not down to it never having run.
TEST(AnalyticsControllerTest, ARunWithoutEventsMakesNoIdentifiers) {
    MemoryPreferences prefs;
    RecordingAnalyticsService service;
    AppRun run(prefs, service);
    run.loop->RunFrame();
    EXPECT_FALSE(run.tp.preferences.HasKey("user_id"));
    EXPECT_TRUE(service.events.empty());
    EXPECT_TRUE(run.Controller().Initialized());
}

TEST(AnalyticsControllerTest, AStoredEmptyUserIdCountsAsAbsent) {
    MemoryPreferences prefs;
    prefs.SetString("user_id", "");
    RecordingAnalyticsService service;
    AppRun run(prefs, service);
    run.Send("ConnectionOpened");
    // The new id must be stored as well as sent, or the next run would make another.
    std::string made = Param(service.events.at(0), "UserId");
    EXPECT_TRUE(std::regex_match(made, kUuidV4));
    EXPECT_EQ(run.tp.preferences.GetString("user_id"), made);
}

TEST(AnalyticsControllerTest, OnlyTheBasePayloadGoesOutWithTheCurrentLanguage) {
    MemoryPreferences prefs;
    prefs.SetString("user_id", "stored-user");
    RecordingAnalyticsService service;
    AppRun run(prefs, service);
    std::string language = "English";
    run.Controller().SetLanguageSource([&language] { return language; });
    FindFirst<ProbeSender>(*run.screen, "/S")
        ->SendWithPayload("WithPayload", std::make_shared<const std::string>("ignored"));
    // The language is read at delivery, so this frame has to run before the variable changes, or
    // the first event would carry Deutsch too.
    run.loop->RunFrame();
    language = "Deutsch";
    run.Send("AfterSwitch");

    ASSERT_EQ(service.events.size(), 2u);
    const auto& p = service.events[0].parameters;
    ASSERT_EQ(p.size(), 3u);
    // Boost.JSON objects iterate in insertion order, so this checks the order as well as the
    // names. The size was asserted first, which keeps the iterator within the object.
    auto it = p.begin();
    EXPECT_EQ((it++)->key(), "SessionId");
    EXPECT_EQ((it++)->key(), "UserId");
    EXPECT_EQ(it->key(), "Language");
    EXPECT_EQ(Param(service.events[0], "UserId"), "stored-user");
    EXPECT_EQ(Param(service.events[0], "Language"), "English");
    EXPECT_EQ(Param(service.events[1], "Language"), "Deutsch");
}

}  // namespace
}  // namespace tally::test
