// What the session writes for each command and request (through a fake client).
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <map>
#include <set>

#include "SessionFixture.h"
#include "link/DummyServerCommunication.h"
#include "link/LinkComponents.h"

namespace tally::test {
namespace {

// Each test starts on an open connection. The frame after Open lets the session take up the new
// state before a test sends anything.
class RequestsTest : public ::testing::Test, public SessionFixture {
protected:
    void SetUp() override {
        UseFakes();
        session->ConnectToServer();
        LastFake().Open();
        Frame();
    }
    // This is the fake's own list and not a copy, so clearing it in a test really resets the
    // record. It belongs to the newest fake, so connecting again would switch to another list.
    std::vector<std::string>& Sent() { return LastFake().sent; }
    // Member names in the order written.
    static std::vector<std::string> Keys(const std::string& text) {
        std::vector<std::string> keys;
        auto parsed = boost::json::parse(text);
        // Boost.JSON objects iterate in insertion order, which is what makes the order checks
        // meaningful. The keys are copied into strings because the parsed value dies with this
        // function.
        for (const auto& m : parsed.as_object()) keys.emplace_back(m.key());
        return keys;
    }
    // A missing member makes at() throw, so the calling test fails instead of comparing an empty
    // text.
    static std::string Member(const std::string& text, std::string_view key) {
        auto parsed = boost::json::parse(text);
        return std::string(parsed.as_object().at(key).as_string());
    }
    void Reply(const std::string& text) {
        LastFake().Receive(text);
        Frame();
    }
};

// The payload plays no part here: an empty text, "ignored" and nullopt all lead to the same two
// members.
TEST_F(RequestsTest, PollingCommandsUseFixedIdentifiers) {
    session->SendCommand(OBSServerCommands::Status, "");
    session->SendCommand(OBSServerCommands::StreamingStatus, "");
    session->SendCommand(OBSServerCommands::GetSpecialSources, "ignored");
    session->SendCommand(OBSServerCommands::GetSceneList, std::nullopt);
    EXPECT_EQ(Sent(), (std::vector<std::string>{
                          R"({"request-type":"GetStats","message-id":"stats"})",
                          R"({"request-type":"GetStreamingStatus","message-id":"sstats"})",
                          R"({"request-type":"GetSpecialSources","message-id":"ssources"})",
                          R"({"request-type":"GetSceneList","message-id":"slist"})",
                      }));
}

// StartRecording is listed twice, so the identifiers must differ even between two requests of the
// same type.
TEST_F(RequestsTest, OtherCommandsDrawAFresh16CharacterIdentifierEachTime) {
    const std::pair<OBSServerCommands, const char*> commands[] = {
        {OBSServerCommands::StartStreaming, "StartStreaming"},
        {OBSServerCommands::StopStreaming, "StopStreaming"},
        {OBSServerCommands::StartRecording, "StartRecording"},
        {OBSServerCommands::StopRecording, "StopRecording"},
        {OBSServerCommands::StartRecording, "StartRecording"}};
    for (auto [command, type] : commands) session->SendCommand(command, "");
    // Has to stop the test on a mismatch, because the loop below uses the same index for the
    // commands table.
    ASSERT_EQ(Sent().size(), 5u);
    std::set<std::string> ids;
    for (std::size_t i = 0; i < Sent().size(); ++i) {
        EXPECT_EQ(Keys(Sent()[i]), (std::vector<std::string>{"request-type", "message-id"}));
        EXPECT_EQ(Member(Sent()[i], "request-type"), commands[i].second);
        std::string id = Member(Sent()[i], "message-id");
        EXPECT_EQ(id.size(), 16u);
        EXPECT_EQ(id.find_first_not_of(ServerCommunication::kIdAlphabet), std::string::npos) << id;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 5u);
}

// Each request carries 16 characters, so 4000 requests give the 64,000 draws counted here.
TEST_F(RequestsTest, IdentifierCharactersAreDrawnEvenlyFromAll62) {
    std::map<char, int> counts;
    for (int i = 0; i < 4000; ++i) session->SendCommand(OBSServerCommands::StartStreaming, "");
    for (const auto& text : Sent())
        for (char c : Member(text, "message-id")) ++counts[c];
    // A character that was never drawn has no entry in the map, and the loop below would not
    // notice it. The size check covers that case.
    ASSERT_EQ(counts.size(), 62u);
    // 64,000 draws, about 1032 per character; a modulo of a 6-bit or 8-bit draw would skew
    // some characters by a factor of two.
    for (auto [c, n] : counts) {
        // With even draws the standard deviation is about 32, so both bounds lie more than five
        // deviations from 1032. A chance failure is very unlikely, while a twofold skew falls well
        // outside.
        EXPECT_GT(n, 850) << c;
        EXPECT_LT(n, 1220) << c;
    }
}

// Only the payload "1" picks the source reported as desktop-2. "0", "2" and the empty text all
// fall back to desktop-1.
TEST_F(RequestsTest, DesktopAudioCommandsNameTheReportedSource) {
    Reply(R"({"message-id":"ssources","desktop-1":"Desktop Audio","desktop-2":"Speakers"})");
    // The reply itself makes the session ask for the mute state of both sources. Those requests
    // must go first, or the count of two below would be wrong.
    Sent().clear();
    const std::pair<const char*, const char*> cases[] = {
        {"1", "Speakers"}, {"0", "Desktop Audio"}, {"2", "Desktop Audio"}, {"", "Desktop Audio"}};
    for (auto [payload, source] : cases) {
        session->SendCommand(OBSServerCommands::DesktopAudioMute, payload);
        session->SendCommand(OBSServerCommands::DesktopAudioUnmute, payload);
        ASSERT_EQ(Sent().size(), 2u);
        EXPECT_EQ(Member(Sent()[0], "source"), source) << payload;
        EXPECT_NE(Sent()[0].find(R"("mute":true)"), std::string::npos);
        EXPECT_NE(Sent()[1].find(R"("mute":false)"), std::string::npos);
        Sent().clear();
    }
}

// For the microphone the payload is the source name itself, not an index as with desktop audio, so
// quotes in it must be escaped.
TEST_F(RequestsTest, MicCommandsWriteSourceMuteTypeAndIdInThatOrder) {
    session->SendCommand(OBSServerCommands::MicUnmute, "Mic/Aux \"2\"");
    session->SendCommand(OBSServerCommands::MicMute, "");
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Keys(Sent()[0]),
              (std::vector<std::string>{"source", "mute", "request-type", "message-id"}));
    // rfind with position 0 matches only at the start of the text. Just the beginning is compared
    // because the identifier that follows is drawn anew each time.
    EXPECT_EQ(
        Sent()[0].rfind(
            R"({"source":"Mic/Aux \"2\"","mute":false,"request-type":"SetMute","message-id":")", 0),
        0u)
        << Sent()[0];
    // An empty name is sent as it is.
    EXPECT_EQ(Sent()[1].rfind(R"({"source":"","mute":true,"request-type":"SetMute")", 0), 0u)
        << Sent()[1];
}

// Quotes, the backslash and the newline are escaped, while the slash and the letters beyond ASCII
// are written as they are.
TEST_F(RequestsTest, SceneNamesAreEscapedAndKeptAsUtf8) {
    session->SendCommand(OBSServerCommands::SetCurrentScene, "Say \"hi\" \\ Straße/☕\n");
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(
        Sent()[0].rfind(
            R"({"scene-name":"Say \"hi\" \\ Straße/☕\n","request-type":"SetCurrentScene","message-id":")",
            0),
        0u)
        << Sent()[0];
}

// Absent differs from empty: MicMute with nullopt is dropped, whereas an empty name is sent. Three
// commands are refused here, which gives three log lines in total.
TEST_F(RequestsTest, AbsentNamesAreNotSentAndLoggedOnce) {
    // No special sources reported yet, a scene without a name.
    session->SendCommand(OBSServerCommands::DesktopAudioMute, "1");
    session->SendCommand(OBSServerCommands::MicMute, std::nullopt);
    session->SendCommand(OBSServerCommands::SetCurrentScene, std::nullopt);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Logged("not sent"), 3);
}

TEST_F(RequestsTest, UnknownCommandValuesAreLoggedAndNotSent) {
    session->SendCommand(13, "");
    session->SendCommand(-1, "");
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(platform.sink.Count(LogLevel::Info, "Unknown command requested: 13"), 1);
    EXPECT_EQ(platform.sink.Count(LogLevel::Info, "Unknown command requested: -1"), 1);
    // A plain number within the known range is still sent, so the two refusals above come from the
    // values and not from passing an integer.
    session->SendCommand(6, "");
    EXPECT_EQ(Sent().size(), 1u);
}

// The questions a reply raises go to the link together, as the poll's do.
TEST_F(RequestsTest, SpecialSourcesReplyAsksForEachNamedSourceInOrder) {
    Reply(R"({"message-id":"ssources","mic-1":"Mic","mic-2":"","desktop-1":"Desk","status":"ok"})");
    EXPECT_EQ(Sent(), (std::vector<std::string>{
                          R"({"source":"Mic","request-type":"GetMute","message-id":"getmute"})",
                          R"({"source":"Desk","request-type":"GetMute","message-id":"getmute"})",
                      }));
    EXPECT_EQ(LastFake().batches, std::vector<std::size_t>{2});
}

// An identifier given by the caller is kept, and an empty one is replaced by a drawn one of 16
// characters. In the complex form the caller's members come first, in the order given, followed by
// the type and the identifier.
TEST_F(RequestsTest, EchoRequestsKeepTheGivenOrderAndIdentifiers) {
    session->EchoSimpleMessage("GetVersion", "v1");
    session->EchoSimpleMessage("GetVersion", "");
    session->EchoComplexMessage("SetMute", {{"source", "A"}, {"mute", true}, {"volume", 0.5}},
                                "m1");
    ASSERT_EQ(Sent().size(), 3u);
    EXPECT_EQ(Sent()[0], R"({"request-type":"GetVersion","message-id":"v1"})");
    EXPECT_EQ(Member(Sent()[1], "message-id").size(), 16u);
    EXPECT_EQ(
        Sent()[2],
        R"({"source":"A","mute":true,"volume":0.5,"request-type":"SetMute","message-id":"m1"})");
}

// The rewrite covers values as well as member names: the source "mic_1" goes out as "mic-1", so a
// name with an underscore does not survive this path. A bare string has no members to write and
// yields "{}".
TEST_F(RequestsTest, EchoMessageRewritesUnderscoresEverywhereAndLogsTheText) {
    session->EchoMessage(ServerCommunication::OBSRequestMute{"Set_Mute", "id_1", "mic_1", true});
    session->EchoMessage(ServerCommunication::OBSRequest{"GetStats", "stats", ""});
    session->EchoMessage(std::string("bare text"));
    EXPECT_EQ(Sent(),
              (std::vector<std::string>{
                  R"({"request-type":"Set-Mute","message-id":"id-1","source":"mic-1","mute":true})",
                  R"({"request-type":"GetStats","message-id":"stats","request-parameters":""})",
                  "{}",
              }));
    EXPECT_EQ(Logged(R"({"request-type":"Set-Mute")"), 1);
}

TEST_F(RequestsTest, RequestsWithoutAClientAreDroppedWithALogLine) {
    // A closed state alone changes nothing yet; the session drops its client during the next
    // frame.
    LastFake().state = SocketState::Closed;
    Frame();
    ASSERT_EQ(session->client(), nullptr);
    // Cleared so that the count below holds only the two refused requests and nothing logged while
    // the connection was lost.
    platform.sink.Clear();
    session->SendCommand(OBSServerCommands::Status, "");
    session->SendRequest("raw");
    EXPECT_EQ(Logged("Not connected to OBS, request not sent"), 2);
}

// The record comes from the component's JSON and stays the same after commands, even after the
// unknown value 99. A field left out of the JSON, such as mic2, remains without a value.
TEST(DummyServerCommunicationTest, SendsNothingAndReportsItsAuthoredRecord) {
    TestPlatform platform;
    RegisterLinkComponents(platform.registry);
    auto screen = platform.MakeScreen();
    auto json =
        boost::json::parse(R"({"name":"Root","components":[{"type":"DummyServerCommunication",
        "stats":{"streaming":true,"cpu_usage":12.5,"mic1":"Mic","scenes":["A","B"],"currentScene":"B"}}]})");
    ASSERT_TRUE(screen->LoadJson(json, "dummy.json"));
    auto* dummy = screen->Roots().front()->GetComponent<DummyServerCommunication>();
    ASSERT_NE(dummy, nullptr);
    dummy->SendCommand(OBSServerCommands::StartStreaming, "");
    dummy->SendCommand(99, std::nullopt);
    OBSStats a = dummy->Stats(), b = dummy->Stats();
    EXPECT_TRUE(a.streaming);
    EXPECT_FLOAT_EQ(a.cpu_usage, 12.5f);
    EXPECT_EQ(a.mic1, "Mic");
    EXPECT_FALSE(a.mic2.has_value());
    ASSERT_TRUE(a.scenes);
    EXPECT_EQ(*a.scenes, (SceneList{"A", "B"}));
    EXPECT_EQ(a.currentScene, b.currentScene);
    EXPECT_EQ(a.scenes, b.scenes);
}

}  // namespace
}  // namespace tally::test
