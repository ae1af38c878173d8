// The studio controls' replies in the live record: availability with its log line once per
// reason, the preview scene, saved replays, and scene items from either line's replies.
#include <gtest/gtest.h>

#include "link/OBSResponseHandler.h"
#include "platform/Log.h"

namespace tally {
namespace {

struct Replies {
    MemoryLogSink sink;
    Log log{sink};
    OBSStats stats;
    void operator()(const std::string& text) {
        OBSResponseHandler::Handle(text, stats, nullptr, &log);
    }
    int Warnings(std::string_view part) const { return sink.Count(LogLevel::Warning, part); }
};

TEST(StudioRepliesTest, ARefusalMarksTheOutputUnavailableAndIsLoggedOncePerReason) {
    struct Case {
        const char* status;
        const char* toggle;
        std::optional<std::string> OBSStats::*error;
        bool OBSStats::*active;
        const char* activeMember;
        const char* what;
    } cases[] = {
        {"replaystatus", "replaytoggle", &OBSStats::replayBufferError, &OBSStats::replayBuffer,
         "isReplayBufferActive", "the replay buffer is unavailable"},
        {"vcamstatus", "vcamtoggle", &OBSStats::virtualCamError, &OBSStats::virtualCam,
         "isVirtualCam", "the virtual camera is unavailable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        Replies r;
        auto reply = [&](const char* id, std::string members) {
            r("{\"message-id\":\"" + std::string(id) + "\"," + members + "}");
        };
        reply(c.toggle, R"("status":"error","error":"Replay buffer is not available.")");
        EXPECT_EQ(r.stats.*c.error, "Replay buffer is not available.");
        // 5.x refuses every status poll as well: still one line.
        for (int i = 0; i < 3; ++i)
            reply(c.status, R"("status":"error","error":"Replay buffer is not available.")");
        EXPECT_EQ(r.Warnings(c.what), 1);
        EXPECT_EQ(r.Warnings("Replay buffer is not available."), 1);
        // A 4.x status answers even where the output cannot start: it proves nothing.
        reply(c.status, std::string("\"status\":\"ok\",\"") + c.activeMember + "\":false");
        EXPECT_TRUE((r.stats.*c.error).has_value());
        // A new reason is logged again.
        reply(c.toggle, R"("status":"error","error":"another reason")");
        EXPECT_EQ(r.Warnings(c.what), 2);
        // A toggle OBS accepts, or a running output, clears the mark.
        reply(c.toggle, R"("status":"ok")");
        EXPECT_FALSE((r.stats.*c.error).has_value());
        reply(c.toggle, R"("status":"error","error":"x")");
        reply(c.status, std::string("\"status\":\"ok\",\"") + c.activeMember + "\":true");
        EXPECT_FALSE((r.stats.*c.error).has_value());
        EXPECT_TRUE(r.stats.*c.active);
    }
}

TEST(StudioRepliesTest, StudioModePreviewPauseAndSavedReplays) {
    Replies r;
    r(R"({"message-id":"sstats","recording":true,"recording-paused":true,"status":"ok"})");
    EXPECT_TRUE(r.stats.recordingPaused);
    r(R"({"message-id":"studio","studio-mode":true,"status":"ok"})");
    r(R"({"message-id":"preview","name":"Scene 2","sources":[],"status":"ok"})");
    EXPECT_TRUE(r.stats.studioMode);
    EXPECT_EQ(r.stats.previewScene, "Scene 2");
    r(R"({"message-id":"preview","error":"studio mode not enabled","status":"error"})");
    EXPECT_FALSE(r.stats.previewScene);
    r(R"({"message-id":"preview","name":"Scene 3","status":"ok"})");
    r(R"({"message-id":"studio","studio-mode":false,"status":"ok"})");
    EXPECT_FALSE(r.stats.previewScene) << "outside studio mode there is no preview";

    r(R"({"message-id":"replaysave","status":"ok"})");
    r(R"({"message-id":"replaysave","error":"replay buffer not active","status":"error"})");
    r(R"({"message-id":"replaysave","status":"ok"})");
    EXPECT_EQ(r.stats.replaySaves, 2);
    EXPECT_EQ(r.sink.Count(LogLevel::Info, "replay buffer not active"), 1);
}

TEST(StudioRepliesTest, SceneItemsFromTheSceneListAndFromTheItemList) {
    Replies r;
    // 4.x: the scene list carries each scene's items with their visibility.
    r(R"({"message-id":"slist","current-scene":"A","scenes":[)"
      R"({"name":"A","sources":[{"name":"Cam","render":true},{"name":"Logo","render":false}]},)"
      R"({"name":"B"}],"status":"ok"})");
    ASSERT_TRUE(r.stats.sceneItems);
    const auto& a = r.stats.sceneItems->at("A");
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[1].source, "Logo");
    EXPECT_FALSE(a[1].visible);
    EXPECT_FALSE(r.stats.sceneItems->contains("B")) << "a scene listed without items";

    // A 4.x item list has no visibility: what the scene list said stays.
    r(R"({"message-id":"sceneitems","sceneName":"A","sceneItems":[{"itemId":1,"sourceName":"Cam"},)"
      R"({"itemId":2,"sourceName":"Logo"},{"itemId":3,"sourceName":"New"}],"status":"ok"})");
    const auto& a2 = r.stats.sceneItems->at("A");
    ASSERT_EQ(a2.size(), 3u);
    EXPECT_TRUE(a2[0].visible);
    EXPECT_FALSE(a2[1].visible);
    EXPECT_FALSE(a2[2].visible);

    // The 5.x bridge's item list says it.
    r(R"({"message-id":"sceneitems","sceneName":"A","sceneItems":[{"itemId":2,"sourceName":"Logo","render":true}],"status":"ok"})");
    ASSERT_EQ(r.stats.sceneItems->at("A").size(), 1u);
    EXPECT_TRUE(r.stats.sceneItems->at("A")[0].visible);

    // A 5.x scene list (no items) and an error reply change nothing.
    auto before = r.stats.sceneItems;
    r(R"({"message-id":"slist","current-scene":"A","scenes":[{"name":"A"}],"status":"ok"})");
    r(R"({"message-id":"sceneitems","error":"requested scene is invalid","status":"error"})");
    EXPECT_EQ(r.stats.sceneItems, before);
}

}  // namespace
}  // namespace tally
