#include <gtest/gtest.h>

#include "ObsSimServer.h"
#include "ScreenFixture.h"
#include "TextRecordingPainter.h"
#include "languages/LanguagesComponents.h"
#include "languages/LocalizationController.h"
#include "screens/StatusPanel.h"

namespace tally::test {
namespace {

constexpr Color kLightSelection{10 / 255.f, 132 / 255.f, 255 / 255.f, 1};
constexpr Color kLightDisabled{108 / 255.f, 108 / 255.f, 112 / 255.f, 1};
constexpr Color kLightWarning{215 / 255.f, 0, 21 / 255.f, 1};
// Differs from the light value, which lets the theme test tell a recoloured strip from a stale
// one.
constexpr Color kDarkWarning{255 / 255.f, 69 / 255.f, 58 / 255.f, 1};

// Works on everything sent since the client opened, in order. Each message must be a JSON object
// with a "request-type" string: at() throws on any other shape, which fails the test.
std::vector<std::string> RequestTypes(const FakeWsClient& fake) {
    std::vector<std::string> out;
    for (const auto& text : fake.sent) {
        auto v = boost::json::parse(text);
        out.emplace_back(v.at("request-type").as_string());
    }
    return out;
}

struct StatusPanelTest : ScreensFixture {
    void Connect() {
        tp.preferences.SetString("server.ip", "127.0.0.1");
        Load();
        // No client exists until the dialog's button is tapped, so installing the fakes after
        // Load() is early enough.
        UseFakeClients();
        Frame();
        Frame();
        Tap("/Main/Connect/Dialog/ConnectButton");
        fake = fakes.back();
        fake->Open();
        Frame();
        ASSERT_TRUE(session->IsConnected());
    }
    // Null until Connect() has run, and not owned here. It stays on the client of that one
    // connection even if a later one adds another to `fakes`.
    FakeWsClient* fake = nullptr;
};

TEST_F(StatusPanelTest, NothingIsSentWhileNotConnectedHoweverLongTheAppRuns) {
    Load();
    UseFakeClients();
    // 50 steps of 0.1 s make 5 s, more than sixteen poll periods, so a poll that ignored the
    // connection state would show up.
    for (int i = 0; i < 50; ++i) {
        tp.clock.Advance(0.1);
        Frame();
    }
    EXPECT_TRUE(fakes.empty());
    EXPECT_EQ(TextAt("/Main/Status/ConnText"), "-");
}

TEST_F(StatusPanelTest, TheFirstConnectedTickPollsAndShowsTheTypedAddress) {
    Connect();
    std::size_t before = fake->sent.size();
    tp.clock.Advance(0.31);
    Frame();
    auto all = RequestTypes(*fake);
    std::vector<std::string> types(all.begin() + static_cast<long>(before), all.end());
    EXPECT_EQ(types, (std::vector<std::string>{"GetStats", "GetStreamingStatus",
                                               "GetSpecialSources", "GetSceneList"}));
    ASSERT_FALSE(fake->batches.empty());
    EXPECT_EQ(fake->batches.back(), 4u) << "the tick's requests go to the link together";
    EXPECT_EQ(TextAt("/Main/Status/ConnText"), "Connected to 127.0.0.1");
    EXPECT_EQ(TextAt("/Main/Status/LiveText"), "LIVE: 00:00:00");
    EXPECT_EQ(TextAt("/Main/Status/RecText"), "REC: 00:00:00");
    EXPECT_EQ(TextAt("/Main/Status/Stats"), "CPU: 0.0%, 0.00 fps");
    EXPECT_EQ(ColorAt("/Main/Status/Conn"), kLightSelection);
    EXPECT_EQ(ColorAt("/Main/Status/Live"), kLightDisabled);
}

TEST_F(StatusPanelTest, TicksComeStrictlyAfterThePeriodMeasuredFromTheLastTick) {
    Connect();
    tp.clock.Advance(0.31);
    Frame();  // a tick
    auto* panel = At("/Main/Status").GetComponent<StatusPanel>();
    // The next due time counts from the clock at the tick itself, not from a fixed grid: a tick at
    // t = 0.31 is next due at 0.61, not 0.60.
    float due = panel->NextUpdateTimestamp();
    EXPECT_FLOAT_EQ(due, static_cast<float>(tp.clock.now) + 0.3f);
    std::size_t sent = fake->sent.size();
    // Takes the panel's own float rather than advancing by 0.3, so that the clock equals the due
    // time exactly and rounding cannot push it to either side.
    tp.clock.now = due;
    Frame();
    EXPECT_EQ(fake->sent.size(), sent) << "equal to the due time is not yet";
    tp.clock.now = due + 0.001;
    Frame();
    // One tick is one poll of four requests.
    EXPECT_EQ(fake->sent.size(), sent + 4);
}

TEST_F(StatusPanelTest, RepliesShowAtTheNextTickAndThemesRecolorThenToo) {
    Connect();
    TextRecordingPainter painter;
    ui->SetPainter(&painter);
    Frame();
    fake->Receive(
        R"({"message-id":"sstats","recording":true,"rec-timecode":"00:00:05.120","status":"ok",)"
        R"("stream-timecode":"01:02:03.004","streaming":true})");
    fake->Receive(R"({"message-id":"stats","stats":{"cpu-usage":12.345,"fps":30},"status":"ok"})");
    Frame();  // handled, but not shown before the next tick
    EXPECT_NE(TextAt("/Main/Status/LiveText"), "LIVE: 01:02:03");
    // Readied for the paint of the tick meanwhile, not drawn.
    for (const char* text : {"LIVE: 01:02:03", "REC: 00:00:05", "CPU: 12.3%, 30.00 fps"}) {
        EXPECT_TRUE(painter.Prepared(text)) << text;
        EXPECT_FALSE(painter.Drew(text)) << text;
    }
    tp.clock.Advance(0.31);
    Frame();
    EXPECT_EQ(TextAt("/Main/Status/LiveText"), "LIVE: 01:02:03");
    EXPECT_TRUE(painter.Drew("LIVE: 01:02:03"));
    EXPECT_TRUE(painter.Drew("CPU: 12.3%, 30.00 fps"));
    EXPECT_EQ(TextAt("/Main/Status/RecText"), "REC: 00:00:05");
    EXPECT_EQ(TextAt("/Main/Status/Stats"), "CPU: 12.3%, 30.00 fps");
    EXPECT_EQ(ColorAt("/Main/Status/Live"), kLightWarning);
    EXPECT_EQ(ColorAt("/Main/Status/Rec"), kLightWarning);

    ColorThemeController::instance()->LoadThemeByName("dark");
    EXPECT_EQ(ColorAt("/Main/Status/Live"), kLightWarning) << "not at once";
    tp.clock.Advance(0.31);
    Frame();
    EXPECT_EQ(ColorAt("/Main/Status/Live"), kDarkWarning);
}

TEST_F(StatusPanelTest, AnEventShowsInTheFrameThatTookItWithoutAPollOrAMovedTick) {
    Connect();
    tp.clock.Advance(0.31);
    Frame();  // the first tick: one poll
    // Sets both outputs to off first, so that the two events below are real changes; an event that
    // changes nothing would wait for the tick.
    fake->Receive(R"({"message-id":"sstats","recording":false,"status":"ok","streaming":false})");
    Frame();
    const std::size_t sent = fake->sent.size();
    const float nextTick = At("/Main/Status").GetComponent<StatusPanel>()->NextUpdateTimestamp();
    tp.clock.Advance(0.01);

    // OBS starts streaming and recording and says so; the clock is far from the next tick.
    fake->Receive(R"({"update-type":"StreamStarted"})");
    // This event has the 5.x shape while the one before has the 4.x shape; both are taken on the
    // same connection.
    fake->Receive(
        R"({"op":5,"d":{"eventType":"RecordStateChanged","eventIntent":64,)"
        R"("eventData":{"outputActive":true,"outputState":"OBS_WEBSOCKET_OUTPUT_STARTED"}}})");
    Frame();
    // The events carry no timecode, so the colour turns at once while the time stays at zero.
    EXPECT_EQ(TextAt("/Main/Status/LiveText"), "LIVE: 00:00:00");
    EXPECT_EQ(TextAt("/Main/Status/RecText"), "REC: 00:00:00");
    EXPECT_EQ(ColorAt("/Main/Status/Live"), kLightWarning);
    EXPECT_EQ(ColorAt("/Main/Status/Rec"), kLightWarning);
    EXPECT_EQ(fake->sent.size(), sent) << "an event sends no poll";
    EXPECT_EQ(At("/Main/Status").GetComponent<StatusPanel>()->NextUpdateTimestamp(), nextTick);

    // A reply still waits for the tick, as does an event that changes nothing.
    fake->Receive(R"({"message-id":"stats","stats":{"cpu-usage":50,"fps":60},"status":"ok"})");
    fake->Receive(R"({"update-type":"StreamStarting"})");
    Frame();
    EXPECT_NE(TextAt("/Main/Status/Stats"), "CPU: 50.0%, 60.00 fps");
    // With the 0.01 s above, 0.31 s have passed since the tick, just over the period. Had the
    // events restarted the period, 0.3 s would not be enough and no poll would follow.
    tp.clock.Advance(0.3);
    Frame();
    EXPECT_EQ(TextAt("/Main/Status/Stats"), "CPU: 50.0%, 60.00 fps");
    EXPECT_EQ(fake->sent.size(), sent + 4);
}

TEST_F(StatusPanelTest, AfterADropThePanelKeepsItsTextsAndOnlyTheIndicatorTurnsRed) {
    Connect();
    tp.clock.Advance(0.31);
    Frame();
    EXPECT_EQ(ColorAt("/Main/Status/Dot"), (Color{0, 1, 0, 1}));
    // The client is closed from outside, without a tap or a message; the next frame notices it and
    // turns the dot without waiting for a tick.
    fake->state = SocketState::Closed;
    Frame();
    EXPECT_EQ(ColorAt("/Main/Status/Dot"), (Color{1, 0, 0, 1}));
    // More than three periods pass, so a strip that still refreshed while disconnected would have
    // had time to change its text.
    tp.clock.Advance(1.0);
    Frame();
    EXPECT_EQ(TextAt("/Main/Status/ConnText"), "Connected to 127.0.0.1");
}

TEST_F(StatusPanelTest, TheStatsLineUsesTheCulturesDecimalMark) {
    // Only the mark inside each number changes; the separator between the two figures stays a
    // comma without a locale.
    tp.culture.decimalMark = ',';
    Connect();
    fake->Receive(R"({"message-id":"stats","stats":{"cpu-usage":7.25,"fps":59.94},"status":"ok"})");
    tp.clock.Advance(0.31);
    Frame();
    tp.clock.Advance(0.31);
    Frame();
    // 7.25 lies exactly halfway between 7.2 and 7.3 and is rounded to the even digit, hence 7,2.
    EXPECT_EQ(TextAt("/Main/Status/Stats"), "CPU: 7,2%, 59,94 fps");
}

// The whole road against obs-sim on loopback: taps on the real dialog, the poll, OBS changing
// state from a second client, and the server dropping the connection.
TEST_F(StatusPanelTest, AgainstObsSimTheStripFollowsOBSAndTheDialogReturnsAfterADrop) {
    obssim::SimOptions options;
    // Port 0 lets the system choose a free port, so the real number is known only after Start()
    // and is stored in the preferences after it.
    options.port = 0;
    obssim::ObsSimServer obs(options);
    obs.Start();
    tp.preferences.SetString("server.ip", "127.0.0.1");
    tp.preferences.SetString("server.port", std::to_string(obs.Port()));
    Load();
    Frame();
    Frame();
    Tap("/Main/Connect/Dialog/ConnectButton");
    ASSERT_TRUE(PumpUntil([&] { return !Shown("/Main/Connect"); }));
    EXPECT_TRUE(session->IsConnected());
    ASSERT_TRUE(
        PumpUntil([&] { return TextAt("/Main/Status/ConnText") == "Connected to 127.0.0.1"; }));

    obs.WithState([](obssim::ObsState& s) {
        s.streaming = s.recording = true;
        s.streamStart = s.recordStart = obssim::Clock::now();
    });
    ASSERT_TRUE(PumpUntil([&] {
        return ColorAt("/Main/Status/Live") == kLightWarning &&
               ColorAt("/Main/Status/Rec") == kLightWarning;
    }));
    EXPECT_EQ(TextAt("/Main/Status/LiveText").substr(0, 6), "LIVE: ");
    // Only the length is checked, since the seconds shown depend on how long the pumping took.
    EXPECT_EQ(TextAt("/Main/Status/LiveText").size(), 6u + 8u);  // HH:MM:SS
    EXPECT_EQ(TextAt("/Main/Status/RecText").size(), 5u + 8u);
    // Anything but zeros proves that a stats reply made the round trip.
    EXPECT_NE(TextAt("/Main/Status/Stats"), "CPU: 0.0%, 0.00 fps");

    obs.CloseAll();
    ASSERT_TRUE(PumpUntil([&] { return Shown("/Main/Connect"); }));
    EXPECT_EQ(ColorAt("/Main/Status/Dot"), (Color{1, 0, 0, 1}));
    EXPECT_FALSE(Shown("/Main/Error"));
    // The dialog comes back with the port still filled in, and without an error panel, after a
    // drop by the server.
    EXPECT_EQ(Field("/Main/Connect/Dialog/Port").GetText(), std::to_string(obs.Port()));
    obs.Stop();
}

}  // namespace
}  // namespace tally::test

namespace tally::test {
namespace {

// The strip with the shipped English and German locales: its words follow the language (German
// parts the two figures with a semicolon, as its decimal mark is a comma), and the English ones
// are exactly the strip's own.
struct StatusWordsTest : StatusPanelTest {
    StatusWordsTest() {
        LocalizationController::ResetInstance();
        RegisterLanguagesComponents(tp.registry);
        std::string json = kScreensTestScreen;
        // Replaces the 11 characters that open the roots array with the same opening plus a
        // "Languages" root and a comma, which puts it before the screen's own roots. The search
        // text must match kScreensTestScreen to the character: if it is not found, replace()
        // throws.
        json.replace(
            json.find("{\"roots\": ["), 11,
            R"({"roots": [{"name": "Languages", "components": [{"type": "LocalizationController",
                         "baseLocale": "locales/base.json", "useBaseLocale": true,
                         "locales": ["locales/en.json", "locales/de.json"]}]},)");
        screenJson = json;
    }
    ~StatusWordsTest() override {
        // The screen goes first, while the localization instance its elements may use still
        // exists; then the reset keeps this language out of later tests.
        screen.reset();
        LocalizationController::ResetInstance();
    }
    // Leaves the inherited `fake` null, so tests of this fixture reach the client through
    // fakes.back().
    void ConnectIn(const std::string& locale) {
        tp.preferences.SetString("locale", locale);
        tp.preferences.SetString("server.ip", "10.0.0.7");
        Load(screenJson.c_str());
        UseFakeClients();
        Frame();
        Frame();
        Tap("/Main/Connect/Dialog/ConnectButton");
        fakes.back()->Open();
        Frame();
        fakes.back()->Receive(R"({"message-id":"sstats","recording":true,"rec-timecode":)"
                              R"("00:00:05.120","status":"ok","streaming":false})");
        fakes.back()->Receive(
            R"({"message-id":"stats","stats":{"cpu-usage":12.345,"fps":30},"status":"ok"})");
        tp.clock.Advance(0.31);
        Frame();
    }
    std::vector<std::string> Strip() {
        return {TextAt("/Main/Status/ConnText"), TextAt("/Main/Status/LiveText"),
                TextAt("/Main/Status/RecText"), TextAt("/Main/Status/Stats")};
    }
    std::string screenJson;
};

TEST_F(StatusWordsTest, TheStripSpeaksTheLanguageAndKeepsItsOwnEnglishWords) {
    const std::vector<std::string> english = {"Connected to 10.0.0.7", "LIVE: 00:00:00",
                                              "REC: 00:00:05", "CPU: 12.3%, 30.00 fps"};
    ConnectIn("de");
    // The semicolon comes from the German words, while the figures keep their point because the
    // test leaves the culture's decimal mark alone.
    EXPECT_EQ(Strip(), (std::vector<std::string>{"Verbunden mit 10.0.0.7", "LIVE: 00:00:00",
                                                 "AUFN: 00:00:05", "CPU: 12.3%; 30.00 fps"}));
    LocalizationController::instance()->LoadLocalization("en");
    // Like a theme, a new language reaches the strip at the next tick.
    tp.clock.Advance(0.31);
    Frame();
    EXPECT_EQ(Strip(), english);
    // The base locale shows keys elsewhere; the strip keeps its English words.
    LocalizationController::instance()->LoadLocalization("base");
    tp.clock.Advance(0.31);
    Frame();
    EXPECT_EQ(Strip(), english);
}

// A reply readied ahead of the tick in one language is written in the next one when the
// language changes before the tick: what was composed ahead is not shown.
TEST_F(StatusWordsTest, TextsReadiedBeforeAChangeOfLanguageShowInTheNewOne) {
    ConnectIn("de");
    fakes.back()->Receive(
        R"({"message-id":"stats","stats":{"cpu-usage":50,"fps":60},"status":"ok"})");
    Frame();  // readied for the next tick, in German
    LocalizationController::instance()->LoadLocalization("en");
    Frame();
    EXPECT_EQ(Strip(), (std::vector<std::string>{"Connected to 10.0.0.7", "LIVE: 00:00:00",
                                                 "REC: 00:00:05", "CPU: 50.0%, 60.00 fps"}));
    tp.clock.Advance(0.31);
    Frame();
    EXPECT_EQ(TextAt("/Main/Status/ConnText"), "Connected to 10.0.0.7");
    EXPECT_EQ(TextAt("/Main/Status/Stats"), "CPU: 50.0%, 60.00 fps");
}

}  // namespace
}  // namespace tally::test
