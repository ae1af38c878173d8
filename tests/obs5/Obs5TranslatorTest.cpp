// The 5.x bridge's translation, fed with responses recorded from a real OBS Studio 29 (see
// fixtures/README.md): each 4.x request the session writes and the 4.x reply it gets back.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <fstream>
#include <set>
#include <sstream>

#include "link/Obs5Translator.h"
#include "link/ObsAuthentication.h"

namespace boost::json {
// GoogleTest finds this through the argument's namespace, which is why it has to be in boost::json
// and not beside the tests. With it, a failed comparison of two objects prints them as JSON text.
inline void PrintTo(const object& o, std::ostream* out) {
    *out << serialize(o);
}
}  // namespace boost::json

namespace tally::test {
namespace {

namespace json = boost::json;

// The final line breaks are an addition of the file and not part of the message, so they are cut
// off. A file that cannot be opened gives an empty string, which the callers that parse the text
// then reject with an exception.
std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(TALLY_OBS5_FIXTURES) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// A recorded response with its requestId replaced by the one the translator chose.
std::string WithRequestId(const std::string& recorded, const std::string& requestId) {
    json::value v = json::parse(recorded);
    // A batch response keeps its own id in the same place as a single one, directly under "d", so
    // this serves both. The ids of the results inside a batch are left alone.
    v.as_object()["d"].as_object()["requestId"] = requestId;
    return json::serialize(v);
}

json::object Parse(const std::string& text) {
    return json::parse(text).as_object();
}

// Most tests here run a round trip: Out sends a 4.x request through the translator, Id picks the
// request id out of the result, WithRequestId puts it into a recorded response and Back turns that
// into the 4.x reply. The id is what joins the two halves, so the request has to go out before its
// response can be prepared. The translator keeps the pending requests between the calls, and each
// test starts with a new one.
class Obs5TranslatorTest : public ::testing::Test {
protected:
    // Sends one 4.x request; returns the 5.x message and its request id.
    json::object Out(const std::string& request) {
        auto outgoing = translator.Request(request);
        EXPECT_TRUE(outgoing.toServer.has_value()) << request;
        // A request is either passed to the server or answered at once; getting both would give
        // the caller two replies.
        EXPECT_FALSE(outgoing.reply.has_value());
        return outgoing.toServer ? Parse(*outgoing.toServer) : json::object{};
    }
    // Works for a batch too, which has its own id beside the list of requests.
    static std::string Id(const json::object& message) {
        return std::string(message.at("d").at("requestId").as_string());
    }
    json::object Back(const std::string& response) {
        auto reply = translator.Response(response);
        EXPECT_TRUE(reply.has_value()) << response;
        return reply ? Parse(*reply) : json::object{};
    }
    Obs5Translator translator;
};

TEST_F(Obs5TranslatorTest, RequestsBecomeTheir5xEquivalents) {
    struct Case {
        const char* request4;
        const char* expected5;  // without the request id
    } cases[] = {
        {R"({"request-type":"GetStats","message-id":"stats"})",
         R"({"op":6,"d":{"requestType":"GetStats"}})"},
        {R"({"request-type":"GetSpecialSources","message-id":"ssources"})",
         R"({"op":6,"d":{"requestType":"GetSpecialInputs"}})"},
        {R"({"source":"Mic/Aux","request-type":"GetMute","message-id":"getmute"})",
         R"({"op":6,"d":{"requestType":"GetInputMute","requestData":{"inputName":"Mic/Aux"}}})"},
        {R"({"source":"Desktop Audio","mute":true,"request-type":"SetMute","message-id":"x1"})",
         R"({"op":6,"d":{"requestType":"SetInputMute","requestData":{"inputName":"Desktop Audio","inputMuted":true}}})"},
        {R"({"request-type":"GetSceneList","message-id":"slist"})",
         R"({"op":6,"d":{"requestType":"GetSceneList"}})"},
        {R"({"scene-name":"Scene \"2\"","request-type":"SetCurrentScene","message-id":"x2"})",
         R"({"op":6,"d":{"requestType":"SetCurrentProgramScene","requestData":{"sceneName":"Scene \"2\""}}})"},
        {R"({"request-type":"StartStreaming","message-id":"a"})",
         R"({"op":6,"d":{"requestType":"StartStream"}})"},
        {R"({"request-type":"StopStreaming","message-id":"a"})",
         R"({"op":6,"d":{"requestType":"StopStream"}})"},
        {R"({"request-type":"StartRecording","message-id":"a"})",
         R"({"op":6,"d":{"requestType":"StartRecord"}})"},
        {R"({"request-type":"StopRecording","message-id":"a"})",
         R"({"op":6,"d":{"requestType":"StopRecord"}})"},
        {R"({"request-type":"GetStreamingStatus","message-id":"sstats"})",
         R"({"op":8,"d":{"haltOnFailure":false,"requests":[{"requestType":"GetStreamStatus","requestId":"stream"},{"requestType":"GetRecordStatus","requestId":"record"}]}})"},
        {R"({"sceneName":"X","request-type":"GetSceneItemList","message-id":"c"})",
         R"({"op":6,"d":{"requestType":"GetSceneItemList","requestData":{"sceneName":"X"}}})"},
    };
    // Four of the requests share the message-id "a", so the translator cannot simply reuse that as
    // the request id. The set ends up with 12 entries only if each of the 12 ids is different.
    std::set<std::string> ids;
    for (const auto& c : cases) {
        json::object out = Out(c.request4);
        // The id has to be taken before the next line erases it.
        ids.insert(Id(out));
        // Only the outer id goes. The fixed ids "stream" and "record" inside the batch remain and
        // are compared.
        out["d"].as_object().erase("requestId");
        // Boost.JSON compares objects without regard to the order of their members, so only names
        // and values matter here.
        EXPECT_EQ(out, Parse(c.expected5)) << c.request4;
    }
    EXPECT_EQ(ids.size(), std::size(cases));
}

TEST_F(Obs5TranslatorTest, RequestsA5xServerCannotReadAreAnsweredHere) {
    // In turn: text that is not JSON, JSON that is not an object, no message-id, no request-type,
    // a GetMute without its source and a SetMute without its mute value.
    for (const char* request :
         {"not json", "[1,2]", R"({"request-type":"GetStats"})", R"({"message-id":"x"})",
          R"({"request-type":"GetMute","message-id":"getmute"})",
          R"({"source":"Mic/Aux","request-type":"SetMute","message-id":"x"})"}) {
        auto outgoing = translator.Request(request);
        EXPECT_FALSE(outgoing.toServer) << request;
        ASSERT_TRUE(outgoing.reply) << request;
        auto reply = Parse(*outgoing.reply);
        EXPECT_EQ(reply.at("status"), "error");
        // The last two requests do have a message-id, yet it is not returned: replies to malformed
        // requests leave it out.
        EXPECT_FALSE(reply.contains("message-id"));
    }
    // A request that was turned away must leave nothing behind, as no response will ever come to
    // clear it.
    EXPECT_EQ(translator.PendingCount(), 0u);
}

TEST_F(Obs5TranslatorTest, RecordedResponsesComeBackAs4xReplies) {
    auto stats = Back(WithRequestId(
        Fixture("GetStats.json"), Id(Out(R"({"request-type":"GetStats","message-id":"stats"})"))));
    EXPECT_EQ(stats.at("message-id"), "stats");
    EXPECT_EQ(stats.at("status"), "ok");
    // The 4.x reply nests the figures in an object "stats" and uses its own names for them, so the
    // values are checked one by one under those names.
    EXPECT_DOUBLE_EQ(stats.at("stats").at("cpu-usage").as_double(), 2.8851284396676573);
    EXPECT_DOUBLE_EQ(stats.at("stats").at("fps").as_double(), 30.000000300000007);
    EXPECT_EQ(stats.at("stats").at("render-total-frames"), 2627);

    auto special = Back(
        WithRequestId(Fixture("GetSpecialInputs.json"),
                      Id(Out(R"({"request-type":"GetSpecialSources","message-id":"ssources"})"))));
    // The whole object is compared, so an extra member, such as an entry for an input that is not
    // set up, would fail the test.
    EXPECT_EQ(
        special,
        Parse(
            R"({"message-id":"ssources","desktop-1":"Desktop Audio","mic-1":"Mic/Aux","status":"ok"})"));

    auto scenes =
        Back(WithRequestId(Fixture("GetSceneList.json"),
                           Id(Out(R"({"request-type":"GetSceneList","message-id":"slist"})"))));
    // Unlike the members of an object, the entries of an array are compared in order, so the
    // scenes must come in this sequence, each reduced to its name.
    EXPECT_EQ(scenes, Parse(R"({"message-id":"slist","current-scene":"Scene 2",
        "scenes":[{"name":"Scene 1"},{"name":"Scene 2"},{"name":"Scene 3"}],"status":"ok"})"));
}

TEST_F(Obs5TranslatorTest, StreamingStatusMergesTheBatch) {
    auto idle = Back(
        WithRequestId(Fixture("batch-stream-record-idle.json"),
                      Id(Out(R"({"request-type":"GetStreamingStatus","message-id":"sstats"})"))));
    // With nothing running, the two timecodes must be missing altogether, not empty or zero.
    EXPECT_EQ(
        idle,
        Parse(
            R"({"message-id":"sstats","preview-only":false,"recording":false,"recording-paused":false,
        "status":"ok","streaming":false})"));

    // Both running: the timecodes appear, as a 4.x server reports them only while running.
    json::object stream = Parse(Fixture("GetStreamStatus-active.json")).at("d").as_object();
    json::object record = Parse(Fixture("GetRecordStatus-active.json")).at("d").as_object();
    // These responses were recorded one at a time, so they are given the ids that the translator
    // uses for the two requests in its batch.
    stream["requestId"] = "stream";
    record["requestId"] = "record";
    std::string id = Id(Out(R"({"request-type":"GetStreamingStatus","message-id":"sstats"})"));
    // The results are put in the opposite order to the requests, record before stream. A merge
    // that went by position would swap the two timecodes checked below.
    json::object batch{{"op", 9},
                       {"d", {{"requestId", id}, {"results", json::array{record, stream}}}}};
    auto running = Back(json::serialize(batch));
    EXPECT_EQ(running.at("streaming"), true);
    EXPECT_EQ(running.at("recording"), true);
    EXPECT_EQ(running.at("stream-timecode"), "00:00:01.899");
    EXPECT_EQ(running.at("rec-timecode"), "00:00:01.066");
}

TEST_F(Obs5TranslatorTest, MuteQueriesSharingOneIdentifierKeepTheirNames) {
    const char* names[] = {"Mic/Aux", "Mic 2", "Mic 3", "Desktop Audio", "Desktop 2"};
    // Holds the ids in the order of names, so ids[2] belongs to "Mic 3".
    std::vector<std::string> ids;
    for (const char* name : names)
        ids.push_back(Id(Out(std::string(R"({"source":")") + name +
                             R"(","request-type":"GetMute","message-id":"getmute"})")));
    // Answered out of order, as the real server does; only the third is muted.
    for (int i : {4, 2, 0, 3, 1}) {
        // Index 2 gets the recording of a muted input, and the other four get the one for an
        // unknown source.
        std::string fixture = i == 2 ? "GetInputMute-muted.json" : "GetInputMute-unknown.json";
        if (i != 2) {
            // An unknown source: the 4.x error reply carries no "name".
            auto reply = Back(WithRequestId(Fixture(fixture), ids[static_cast<std::size_t>(i)]));
            EXPECT_EQ(
                reply,
                Parse(
                    R"({"message-id":"getmute","error":"specified source doesn't exist","status":"error"})"));
            continue;
        }
        auto reply = Back(WithRequestId(Fixture(fixture), ids[2]));
        // The identifier "getmute" is the same for all five, so the name has to come from the
        // remembered request. It is "Mic 3" because the response carried ids[2], although it was
        // the second to arrive.
        EXPECT_EQ(reply,
                  Parse(R"({"message-id":"getmute","muted":true,"name":"Mic 3","status":"ok"})"));
    }
    // Each response takes its own entry off the list, including the four that failed.
    EXPECT_EQ(translator.PendingCount(), 0u);
}

TEST_F(Obs5TranslatorTest, FailedRequestsUseThe4xErrorTexts) {
    struct Case {
        const char* request4;
        const char* fixture;
        const char* error;
    } cases[] = {
        {R"({"request-type":"StartRecording","message-id":"r"})", "StartRecord-active.json",
         "recording already active"},
        {R"({"request-type":"StopStreaming","message-id":"r"})", "StopStream-inactive.json",
         "streaming not active"},
    };
    for (const auto& c : cases) {
        // The recordings are of refusals: starting a recording that is already running and
        // stopping a stream that is not.
        auto reply = Back(WithRequestId(Fixture(c.fixture), Id(Out(c.request4))));
        EXPECT_EQ(reply.at("message-id"), "r");
        EXPECT_EQ(reply.at("status"), "error");
        // The caller must get the wording of a 4.x server for these cases, not the text that came
        // with the response.
        EXPECT_EQ(reply.at("error"), c.error);
    }
}

TEST_F(Obs5TranslatorTest, EventsPassThroughAndResponsesNotAskedForGiveNothing) {
    // Leaves one request waiting on purpose, so that the count at the end can show whether one of
    // the messages below used it up.
    Out(R"({"request-type":"GetStats","message-id":"stats"})");
    const std::string event =
        R"({"d":{"eventData":{"sceneName":"Scene 2"},"eventIntent":4,"eventType":"CurrentProgramSceneChanged"},"op":5})";
    // Compared as text: an event must come back character for character, with even the order of
    // its members unchanged.
    EXPECT_EQ(translator.Response(event), event);
    // A well-formed response with an unknown id, a message that is no response at all and text
    // that is not JSON. None of them may give a reply, and none may throw.
    for (std::string message : {WithRequestId(Fixture("GetStats.json"), "not-ours"),
                                Fixture("hello.json"), std::string("not json")})
        EXPECT_FALSE(translator.Response(message)) << message;
    // The GetStats request is still waiting, so the response of the same type did not count as its
    // answer; only the id decides.
    EXPECT_EQ(translator.PendingCount(), 1u);
}

TEST(ObsAuthenticationTest, IdentifyAnswersTheRecordedChallenge) {
    // The server accepted this Identify for this Hello and the password "tally-test-password".
    auto hello = json::parse(Fixture("hello-password.json")).at("d").as_object();
    // The decision is made from the Hello's "d" object alone, before a password comes into it.
    EXPECT_TRUE(Obs5Translator::AsksForPassword(hello));
    // The recorded Identify asked for no events; the authentication is what the server checked.
    auto identify =
        json::parse(Obs5Translator::Identify(hello, std::string("tally-test-password")));
    auto recorded = json::parse(Fixture("identify-password.json"));
    // The value depends on the password and on the random strings in the recorded Hello, so it can
    // match only if they are combined and hashed exactly as the server does it.
    EXPECT_EQ(identify.at("d").at("authentication"), recorded.at("d").at("authentication"));
    EXPECT_EQ(identify.at("d").at("eventSubscriptions"), Obs5Translator::kEventSubscriptions);

    auto open = json::parse(Fixture("hello.json")).at("d").as_object();
    EXPECT_FALSE(Obs5Translator::AsksForPassword(open));
    // Without a challenge there must be no "authentication" member, not even an empty one. The
    // text is compared as a whole, so a changed subscription value has to be changed here too.
    EXPECT_EQ(Obs5Translator::Identify(open, std::nullopt),
              R"({"op":1,"d":{"rpcVersion":1,"eventSubscriptions":1231}})");
}

// Checks the hash and the encoding on their own, so that a failure of the test above can be traced
// either to them or to the way the password is combined with the challenge. A digest of 32 bytes
// gives 44 base64 characters, the last of them a padding "=".
TEST(ObsAuthenticationTest, KnownDigest) {
    // sha256("abc"), base64.
    EXPECT_EQ(Base64Sha256("abc"), "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
}

}  // namespace
}  // namespace tally::test
