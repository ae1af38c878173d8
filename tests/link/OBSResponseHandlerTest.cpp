/*
 * Feeds reply texts to the handler and checks what they leave in the stats. The message-id of a
 * reply decides which fields are written, and a list of special sources also makes the handler ask
 * for mute states through a callback. Much of the checking concerns replies with missing or
 * wrongly typed fields, where some values fall back to a default and others stay as they were.
 */
#include <gtest/gtest.h>

#include "link/OBSResponseHandler.h"

namespace tally {
namespace {

// Keeps the stats from one message to the next, so a test can see what a second reply overwrites,
// and records the names the handler asks about in order.
struct Handler {
    OBSStats stats;
    std::vector<std::optional<std::string>> asked;
    void operator()(const std::string& text) {
        OBSResponseHandler::Handle(
            text, stats, [this](const std::optional<std::string>& n) { asked.push_back(n); });
    }
};

TEST(OBSResponseHandlerTest, StatsReadsNumbersOfEitherKindNarrowedTo32Bits) {
    Handler h;
    h(R"({"message-id":"stats","stats":{"cpu-usage":12.345,"fps":30}})");
    EXPECT_EQ(h.stats.cpu_usage, 12.345f);
    EXPECT_EQ(h.stats.fps, 30.0f);
    // Wrong types and an error reply read as 0.
    h(R"({"message-id":"stats","stats":{"cpu-usage":"12","fps":true}})");
    EXPECT_EQ(h.stats.cpu_usage, 0.0f);
    EXPECT_EQ(h.stats.fps, 0.0f);
    // Set to something other than 0 first, so that the 0 below proves the error reply wrote the
    // field.
    h.stats.fps = 5;
    h(R"({"message-id":"stats","status":"error","error":"Not Authenticated"})");
    EXPECT_EQ(h.stats.fps, 0.0f);
}

TEST(OBSResponseHandlerTest, StreamingStatusCutsTimecodesAndKeepsMissingOnes) {
    Handler h;
    h(R"({"message-id":"sstats","streaming":true,"recording":true,"stream-timecode":"01:02:03.456","rec-timecode":"00:00:09"})");
    EXPECT_TRUE(h.stats.streaming);
    EXPECT_TRUE(h.stats.recording);
    EXPECT_EQ(h.stats.stream_timecode, "01:02:03");
    EXPECT_EQ(h.stats.rec_timecode, "00:00:09");  // no ".": whole
    // Flags and timecodes differ here. "yes" is not a boolean and "recording" is absent, so both
    // flags become false, while an empty or absent timecode leaves the earlier one in place.
    h(R"({"message-id":"sstats","streaming":"yes","stream-timecode":""})");
    EXPECT_FALSE(h.stats.streaming);
    EXPECT_FALSE(h.stats.recording);
    EXPECT_EQ(h.stats.rec_timecode, "00:00:09");
    EXPECT_EQ(h.stats.stream_timecode, "01:02:03");
}

TEST(OBSResponseHandlerTest, SpecialSourcesReplaceNamesAndAskForEachMuteStateInOrder) {
    Handler h;
    // These old values tell the two kinds of field apart: a name absent from the reply is cleared,
    // but a mute flag waits for its own reply.
    h.stats.mic2 = "old";
    h.stats.mic1Mute = true;
    h(R"({"message-id":"ssources","mic-1":"Mic","desktop-1":"Desktop","mic-3":5})");
    EXPECT_EQ(h.stats.mic1, "Mic");
    EXPECT_FALSE(h.stats.mic2.has_value());
    EXPECT_FALSE(h.stats.mic3.has_value());
    EXPECT_EQ(h.stats.desktopAudio1, "Desktop");
    EXPECT_FALSE(h.stats.desktopAudio2.has_value());
    EXPECT_TRUE(h.stats.mic1Mute);  // flags untouched
    // "mic-3" holds a number, which counts as no name, so no question is asked for it or for the
    // absent sources.
    EXPECT_EQ(h.asked, (std::vector<std::optional<std::string>>{"Mic", "Desktop"}));
}

TEST(OBSResponseHandlerTest, GetMuteSetsTheFlagOfTheFirstSourceWithThatName) {
    Handler h;
    // With the same name in two places the first match takes the flag and the search ends, leaving
    // desktopAudio1Mute false.
    h.stats.mic1 = "Shared";
    h.stats.desktopAudio1 = "Shared";
    h.stats.desktopAudio2 = "Desk 2";
    h(R"({"message-id":"getmute","name":"Shared","muted":true})");
    EXPECT_TRUE(h.stats.mic1Mute);
    EXPECT_FALSE(h.stats.desktopAudio1Mute);
    h(R"({"message-id":"getmute","name":"Desk 2","muted":true})");
    EXPECT_TRUE(h.stats.desktopAudio2Mute);
    // A name that matches no source changes no flag; the value false is sent so that a wrong match
    // would show.
    h(R"({"message-id":"getmute","name":"gone","muted":false})");
    EXPECT_TRUE(h.stats.desktopAudio2Mute);
    // An error reply has no name: the first source whose name is absent (mic2) gets false.
    h.stats.mic2Mute = true;
    h(R"({"message-id":"getmute","status":"error","error":"specified source doesn't exist"})");
    EXPECT_FALSE(h.stats.mic2Mute);
    EXPECT_TRUE(h.stats.mic1Mute);
}

TEST(OBSResponseHandlerTest, SceneListKeepsOrderAndUnnamedEntries) {
    Handler h;
    h(R"({"message-id":"slist","current-scene":"B","scenes":[{"name":"A"},{"name":"B"},{"sources":[]},{"name":"C"}]})");
    ASSERT_TRUE(h.stats.scenes);
    // The entry without a name stays as an empty optional, so the scenes after it keep their
    // positions.
    EXPECT_EQ(*h.stats.scenes, (SceneList{"A", "B", std::nullopt, "C"}));
    EXPECT_EQ(h.stats.currentScene, "B");
    auto before = h.stats.scenes;
    h(R"({"message-id":"slist","status":"error"})");
    // An error reply leaves a list that is present but empty, which differs from the state before
    // any list has arrived.
    ASSERT_TRUE(h.stats.scenes);
    EXPECT_TRUE(h.stats.scenes->empty());
    EXPECT_FALSE(h.stats.currentScene.has_value());
    EXPECT_EQ(before->size(), 4u);  // an earlier copy is not changed
}

TEST(OBSResponseHandlerTest, MessagesWithoutAKnownIdentifierChangeNothing) {
    // The near misses count: "Stats" differs in case, 7 is not a string, and the last two are
    // valid JSON but not objects.
    const char* messages[] = {
        R"({"update-type":"SwitchScenes","scene-name":"X"})",
        R"({"message-id":"Stats","stats":{"fps":60}})",
        R"({"message-id":7,"stats":{"fps":60}})",
        R"({"message-id":"abcdefghijklmnop","status":"ok"})",
        R"([1,2,3])",
        R"("text")",
    };
    for (const char* m : messages) {
        Handler h;
        // A starting value of 1 reveals both a 60 taken from the message and a reset to 0.
        h.stats.fps = 1;
        h(m);
        EXPECT_EQ(h.stats.fps, 1.0f) << m;
        EXPECT_FALSE(h.stats.scenes) << m;
    }
}

TEST(OBSResponseHandlerTest, TextThatIsNotJsonFailsWithTheDocumentedMessage) {
    Handler h;
    // Besides text that is no JSON at all, an object cut short and one followed by more text must
    // fail as well.
    for (const char* m : {"", "not json", "{\"message-id\":\"stats\"", "{} trailing"}) {
        try {
            h(m);
            // Reached only when nothing was thrown; an exception of another type would pass the
            // catch and fail the test by itself.
            ADD_FAILURE() << "no failure for '" << m << "'";
        } catch (const InvalidJsonError& e) {
            EXPECT_STREQ(e.what(), "Invalid JSON string");
        }
    }
}

}  // namespace
}  // namespace tally
