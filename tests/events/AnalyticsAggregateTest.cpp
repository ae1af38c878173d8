/*
 * Follows a connection event from the session to analytics: the session raises it, the aggregate
 * puts it on the bus, and the analytics controller passes it to the service with its ids and the
 * language. The tests build a screen from JSON and step it frame by frame, because the bus
 * delivers during a frame and not at the raise. The first test goes through a loopback connection
 * and a real file; the other two raise the session's events by hand against a recording service.
 * Where one run follows another, the test itself carries the preferences over.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <thread>

#include "ObsSimServer.h"
#include "events/AnalyticsAggregate.h"
#include "events/EventManager.h"
#include "events/EventsComponents.h"
#include "languages/LanguagesComponents.h"
#include "languages/LocalizationController.h"
#include "link/LinkComponents.h"
#include "link/ServerCommunication.h"
#include "platform/AnalyticsService.h"
#include "platform/FileAnalyticsService.h"
#include "support/TestPlatform.h"

namespace tally::test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The analytics wiring of the main screen: the session, the aggregate relaying its events, the
// bus and the analytics controller.
constexpr const char* kScreen = R"({"roots": [
    {"name": "Main", "components": [
        {"type": "ServerCommunication", "hostIP": "127.0.0.1", "useLocalhost": false, "port": PORT},
        {"type": "AnalyticsAggregate", "serverCommunication": "."}]},
    {"name": "Events", "components": [
        {"type": "LocalizationController", "baseLocale": "base.json",
         "locales": [{"localeName": "en", "systemLanguage": "en", "items": ["English"]}]},
        {"type": "EventManager"}, {"type": "AnalyticsController"}]}]})";

struct AppRun {
    AppRun(MemoryPreferences& prefs, IAnalyticsService& service, int port,
           fs::path assets = TALLY_ASSET_DIR)
        : tp(std::move(assets)) {
        tp.preferences = prefs;
        RegisterLinkComponents(tp.registry);
        RegisterEventsComponents(tp.registry, &service);
        RegisterLanguagesComponents(tp.registry);
        // The template is not valid JSON until PORT is replaced by a number. The search is
        // case-sensitive, so it passes over the "port" key: with port 4455 the text becomes
        // "port": 4455.
        std::string json = kScreen;
        json.replace(json.find("PORT"), 4, std::to_string(port));
        screen = tp.MakeScreen();
        screen->LoadJson(boost::json::parse(json), "main.json");
        loop = std::make_unique<FrameLoop>(*screen, tp.dispatcher, tp.preferences);
        session = screen->FindByPath("/Main")->GetComponent<ServerCommunication>();
        // The aggregate subscribes to the session when it starts, which happens in this frame, so
        // a test can connect or raise events as soon as the constructor returns.
        loop->RunFrame();
    }
    // The controller's instance is static state, so it is reset for the next run in the same
    // process. This body runs before the members are destroyed, while the screen still exists.
    ~AppRun() { LocalizationController::ResetInstance(); }

    // Runs frames until `done` holds, for at most five seconds.
    bool RunUntil(const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < until) {
            loop->RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        loop->RunFrame();  // the bus delivers what the last frame raised
        // Asked again, because the extra frame may be the one that fulfils it, even after the
        // deadline.
        return done();
    }

    // Declaration order matters: members are destroyed in reverse, so the loop goes before the
    // screen it refers to, and the screen before the platform it was made from.
    TestPlatform tp;
    std::unique_ptr<Screen> screen;
    std::unique_ptr<FrameLoop> loop;
    ServerCommunication* session = nullptr;
};

class AnalyticsAggregateTest : public ::testing::Test {
protected:
    AnalyticsAggregateTest() {
        // The process id keeps test programs running side by side apart. Tests in one process
        // reuse the path, so it is emptied first and removed at the end.
        dir = fs::temp_directory_path() / ("tally-aggregate-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "assets");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a run loads it as the base locale.
        std::ofstream(dir / "assets" / "base.json")
            << R"({"localeName": "keys", "items": ["lang.name"]})";
    }
    ~AnalyticsAggregateTest() override { fs::remove_all(dir); }
    fs::path dir;
};

// A run that connects to a stand-in OBS on loopback, disconnects and connects again, then a
// second run that connects once: the local analytics file holds one line per relayed event,
// one session id per run, and the same user id in both runs.
TEST_F(AnalyticsAggregateTest, ConnectDisconnectReconnectIsRecordedInTheAnalyticsFile) {
    obssim::SimOptions options;
    // Port 0 lets the system pick a free port; Port() gives the chosen one after Start().
    options.port = 0;
    options.events = false;
    obssim::ObsSimServer obs(options);
    obs.Start();
    const fs::path file = dir / "analytics.jsonl";
    MemoryLogSink serviceSink;
    Log serviceLog{serviceSink};
    MemoryPreferences prefs;
    {
        FileAnalyticsService service(file, serviceLog);
        AppRun run(prefs, service, obs.Port(), dir / "assets");
        run.session->ConnectToServer();
        // Waits for the event, not IsConnected(): the socket's state can read open a frame
        // before the session has raised ConnectionOpened on the UI thread.
        ASSERT_TRUE(
            run.RunUntil([&] { return run.tp.sink.Contains("Send event ConnectionOpened"); }));
        run.session->Disconnect();
        ASSERT_TRUE(
            run.RunUntil([&] { return run.tp.sink.Contains("Send event ConnectionClosed"); }));
        run.session->ConnectToServer();
        // Contains() would already be true from the first connection, so the second one is
        // recognised by its count.
        ASSERT_TRUE(run.RunUntil([&] {
            return run.tp.sink.Count(LogLevel::Info, "Send event ConnectionOpened") == 2;
        })) << ::testing::PrintToString(run.tp.sink.Texts(LogLevel::Info))
            << ::testing::PrintToString(run.tp.sink.Texts(LogLevel::Warning));
        // The second run finds the first one's user id only through this hand-over, which must
        // happen before the run goes out of scope.
        prefs = run.tp.preferences;
    }
    auto first = FileAnalyticsService::ReadAll(file);
    ASSERT_EQ(first.records.size(), 3u);
    {
        FileAnalyticsService service(file, serviceLog);
        AppRun run(prefs, service, obs.Port(), dir / "assets");
        run.session->ConnectToServer();
        ASSERT_TRUE(
            run.RunUntil([&] { return run.tp.sink.Contains("Send event ConnectionOpened"); }));
    }
    auto all = FileAnalyticsService::ReadAll(file);
    ASSERT_EQ(all.records.size(), 4u);
    EXPECT_EQ(all.skippedLines, 0);

    Lines names;
    std::set<std::string> sessionsOfRunOne;
    std::set<std::string> users;
    for (const auto& r : all.records) {
        names.push_back(r.name);
        users.insert(std::string(r.parameters.at("UserId").as_string()));
        ASSERT_EQ(r.parameters.size(), 3u);
        EXPECT_EQ(r.parameters.at("Language"), "en");
    }
    // Records 0 to 2 belong to the first run and record 3 to the second. A set keeps equal ids
    // once, so a size of 1 means the three agree.
    for (std::size_t i = 0; i < 3; ++i)
        sessionsOfRunOne.insert(std::string(all.records[i].parameters.at("SessionId").as_string()));
    EXPECT_EQ(names, (Lines{"ConnectionOpened", "ConnectionClosed", "ConnectionOpened",
                            "ConnectionOpened"}));
    EXPECT_EQ(sessionsOfRunOne.size(), 1u);
    EXPECT_NE(*sessionsOfRunOne.begin(), all.records[3].parameters.at("SessionId").as_string());
    EXPECT_EQ(users.size(), 1u);
    EXPECT_EQ(prefs.GetString("user_id"), *users.begin());

    if (std::getenv("TALLY_SHOW_ANALYTICS_FILE")) {
        std::ifstream in(file);
        std::cout << in.rdbuf();
    }
}

// A stand-in raising the session's events: only opened and closed are relayed, and only from
// the aggregate's first frame on.
TEST_F(AnalyticsAggregateTest, RelaysOpenedAndClosedFromItsFirstFrameButNotFailed) {
    MemoryPreferences prefs;
    RecordingAnalyticsService service;
    AppRun run(prefs, service, 1);
    auto& session = *run.session;
    auto* aggregate = run.screen->FindByPath("/Main")->GetComponent<AnalyticsAggregate>();
    ASSERT_NE(aggregate, nullptr);
    EXPECT_EQ(session.ConnectionOpened.HandlerCount(), 1u) << "subscribed at Start, once";
    EXPECT_EQ(session.ConnectionFailed.HandlerCount(), 0u);
    session.ConnectionOpened.Raise();
    session.ConnectionFailed.Raise();
    session.ConnectionClosed.Raise();
    session.ConnectionOpened.Raise();
    run.loop->RunFrame();
    Lines names;
    for (const auto& e : service.events) names.push_back(e.name);
    EXPECT_EQ(names, (Lines{"ConnectionOpened", "ConnectionClosed", "ConnectionOpened"}));
    EXPECT_EQ(run.tp.sink.Count(LogLevel::Info, "Analytics event: "), 3);
}

// The aggregate sits on an element of its own here, so it can be destroyed while the session lives
// on. Raising the event must then neither reach the bus nor touch the freed aggregate.
TEST_F(AnalyticsAggregateTest, AnAggregateGoneBeforeTheSessionRelaysNothing) {
    MemoryPreferences prefs;
    RecordingAnalyticsService service;
    TestPlatform tp;
    RegisterLinkComponents(tp.registry);
    RegisterEventsComponents(tp.registry, &service);
    auto screen = tp.MakeScreen();
    screen->LoadJson(boost::json::parse(R"({"roots": [
        {"name": "Session", "components": [{"type": "ServerCommunication"}]},
        {"name": "Relay", "components": [{"type": "AnalyticsAggregate", "serverCommunication": "/Session"}]},
        {"name": "Events", "components": [{"type": "EventManager"}, {"type": "AnalyticsController"}]}]})"),
                     "main.json");
    FrameLoop loop(*screen, tp.dispatcher, tp.preferences);
    // The aggregate must have subscribed first, or the test would pass without showing that it
    // lets go of the session.
    loop.RunFrame();
    screen->Destroy(*screen->FindByPath("/Relay"));
    loop.RunFrame();
    screen->FindByPath("/Session")->GetComponent<ServerCommunication>()->ConnectionOpened.Raise();
    // Without this frame an event wrongly posted would still be queued, and the list would be
    // empty anyway.
    loop.RunFrame();
    EXPECT_TRUE(service.events.empty());
}

}  // namespace
}  // namespace tally::test
