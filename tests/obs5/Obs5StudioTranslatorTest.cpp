// The 5.x bridge for the studio controls: each 4.x request in its 5.x form, the responses back
// as the 4.x replies the response handler reads, and the scene item ids it must remember.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "link/Obs5Translator.h"

namespace tally::test {
namespace {

namespace json = boost::json;

// Out turns a 4.x request into the message meant for the server, and Back plays the server by
// answering that message and returning the 4.x reply. The two have to be used in that order,
// because Back takes the request's type and id from what Out returned. GoogleTest builds a new
// fixture for each test, so a test starts with no pending requests and no remembered scene items.
class Obs5StudioTranslatorTest : public ::testing::Test {
protected:
    json::object Out(const std::string& request) {
        auto outgoing = translator.Request(request);
        // An ASSERT cannot be used in a function that returns a value, so a missing message is
        // recorded as a failure and an empty object is returned. The at("d") that follows in the
        // tests then throws and ends the test.
        EXPECT_TRUE(outgoing.toServer) << request;
        return outgoing.toServer ? json::parse(*outgoing.toServer).as_object() : json::object{};
    }
    // A response to `out` with this status code and data.
    json::object Back(const json::object& out, int code, json::object data = {},
                      std::string_view comment = {}) {
        // The id is echoed exactly as the translator chose it, since that is how it finds the 4.x
        // request being answered.
        const auto& d = out.at("d").as_object();
        // Only code 100 counts as success here, so a call with 604 produces result false together
        // with that code.
        json::object status{{"result", code == 100}, {"code", code}};
        if (!comment.empty()) status["comment"] = comment;
        json::object response{{"requestType", d.at("requestType")},
                              {"requestId", d.at("requestId")},
                              {"requestStatus", status}};
        // The field is left out altogether when there is no data, which also tests that the
        // translator can do without it, as in the reply to a save.
        if (!data.empty()) response["responseData"] = std::move(data);
        auto reply = translator.Response(json::serialize(json::object{{"op", 7}, {"d", response}}));
        EXPECT_TRUE(reply);
        return reply ? json::parse(*reply).as_object() : json::object{};
    }
    Obs5Translator translator;
};

TEST_F(Obs5StudioTranslatorTest, RequestsBecomeTheir5xEquivalents) {
    struct Case {
        const char* request4;
        const char* expected5;  // the "d" without the request id
    } cases[] = {
        {R"({"request-type":"PauseRecording","message-id":"a"})",
         R"({"requestType":"PauseRecord"})"},
        {R"({"request-type":"ResumeRecording","message-id":"a"})",
         R"({"requestType":"ResumeRecord"})"},
        {R"({"request-type":"StartStopReplayBuffer","message-id":"replaytoggle"})",
         R"({"requestType":"ToggleReplayBuffer"})"},
        {R"({"request-type":"SaveReplayBuffer","message-id":"replaysave"})",
         R"({"requestType":"SaveReplayBuffer"})"},
        {R"({"request-type":"GetReplayBufferStatus","message-id":"replaystatus"})",
         R"({"requestType":"GetReplayBufferStatus"})"},
        {R"({"request-type":"StartStopVirtualCam","message-id":"vcamtoggle"})",
         R"({"requestType":"ToggleVirtualCam"})"},
        {R"({"request-type":"GetVirtualCamStatus","message-id":"vcamstatus"})",
         R"({"requestType":"GetVirtualCamStatus"})"},
        {R"({"request-type":"GetStudioModeStatus","message-id":"studio"})",
         R"({"requestType":"GetStudioModeEnabled"})"},
        {R"({"request-type":"EnableStudioMode","message-id":"a"})",
         R"({"requestType":"SetStudioModeEnabled","requestData":{"studioModeEnabled":true}})"},
        {R"({"request-type":"DisableStudioMode","message-id":"a"})",
         R"({"requestType":"SetStudioModeEnabled","requestData":{"studioModeEnabled":false}})"},
        {R"({"request-type":"GetPreviewScene","message-id":"preview"})",
         R"({"requestType":"GetCurrentPreviewScene"})"},
        {R"({"scene-name":"Sc\"2","request-type":"SetPreviewScene","message-id":"a"})",
         R"({"requestType":"SetCurrentPreviewScene","requestData":{"sceneName":"Sc\"2"}})"},
        {R"({"request-type":"TransitionToProgram","message-id":"a"})",
         R"({"requestType":"TriggerStudioModeTransition"})"},
        {R"({"sceneName":"Scene 1","request-type":"GetSceneItemList","message-id":"sceneitems"})",
         R"({"requestType":"GetSceneItemList","requestData":{"sceneName":"Scene 1"}})"},
    };
    for (const auto& c : cases) {
        json::object out = Out(c.request4);
        EXPECT_EQ(out.at("op"), 6);
        // A copy, so that erasing the id leaves the message itself as it was. The id is the
        // translator's own choice and cannot be written into the table.
        json::object d = out.at("d").as_object();
        d.erase("requestId");
        // Both sides are compared as text, so the order of the fields inside requestData counts.
        // Parsing the expected string first evens out differences in spacing and escaping.
        EXPECT_EQ(json::serialize(d), json::serialize(json::parse(c.expected5))) << c.request4;
    }
}

TEST_F(Obs5StudioTranslatorTest, ResponsesComeBackAsThe4xReplies) {
    // The replay buffer and the virtual camera both answer with "outputActive", but the 4.x
    // replies call it "isReplayBufferActive" and "isVirtualCam". The name therefore depends on
    // which request is being answered.
    auto replay =
        Back(Out(R"({"request-type":"GetReplayBufferStatus","message-id":"replaystatus"})"), 100,
             {{"outputActive", true}});
    EXPECT_EQ(replay.at("message-id"), "replaystatus");
    EXPECT_EQ(replay.at("isReplayBufferActive"), true);
    auto vcam = Back(Out(R"({"request-type":"GetVirtualCamStatus","message-id":"vcamstatus"})"),
                     100, {{"outputActive", false}});
    EXPECT_EQ(vcam.at("isVirtualCam"), false);
    auto studio = Back(Out(R"({"request-type":"GetStudioModeStatus","message-id":"studio"})"), 100,
                       {{"studioModeEnabled", true}});
    EXPECT_EQ(studio.at("studio-mode"), true);
    auto preview = Back(Out(R"({"request-type":"GetPreviewScene","message-id":"preview"})"), 100,
                        {{"currentPreviewSceneName", "Scene 2"}});
    EXPECT_EQ(preview.at("name"), "Scene 2");
    // A save answers at once; the ReplayBufferSaved event of the Outputs subscription tells
    // when the file is written, so the reply says the confirmation comes from that event.
    auto save = Back(Out(R"({"request-type":"SaveReplayBuffer","message-id":"replaysave"})"), 100);
    EXPECT_EQ(save.at("status"), "ok");
    EXPECT_EQ(save.at("confirmed-by-event"), true);
    // The subscription value is 1231 = 1024 + 128 + 64 + 8 + 4 + 2 + 1, so the 64 bit is set. If
    // it were dropped, the promised confirmation would never arrive.
    EXPECT_NE(Obs5Translator::kEventSubscriptions & 64, 0);
    // A refused save has to come back as an error: nothing was written, so no event will follow to
    // correct an "ok".
    auto saveRefused =
        Back(Out(R"({"request-type":"SaveReplayBuffer","message-id":"replaysave"})"), 501);
    EXPECT_EQ(saveRefused.at("status"), "error");

    // OBS's refusals keep its words, for the log and the button's unavailable state.
    auto refused =
        Back(Out(R"({"request-type":"StartStopReplayBuffer","message-id":"replaytoggle"})"), 604,
             {}, "Replay buffer is not available.");
    EXPECT_EQ(refused.at("message-id"), "replaytoggle");
    EXPECT_EQ(refused.at("status"), "error");
    EXPECT_EQ(refused.at("error"), "Replay buffer is not available.");
    // Seven requests were made and answered, two of them with a refusal, so a failed response must
    // clear its pending entry just as a successful one does.
    EXPECT_EQ(translator.PendingCount(), 0u);
}

TEST_F(Obs5StudioTranslatorTest, SceneItemsAreShownOrHiddenByTheIdTheirListGave) {
    // The same text is sent twice in this test, before and after the list is known, so a different
    // outcome can come only from what the translator has remembered.
    const char* render =
        R"({"scene-name":"Scene 1","source":"Logo","render":false,"request-type":"SetSceneItemRender","message-id":"r"})";
    // No list asked yet: no id to name the item by, so it is answered here.
    auto early = translator.Request(render);
    EXPECT_FALSE(early.toServer);
    ASSERT_TRUE(early.reply);
    EXPECT_EQ(json::parse(*early.reply).at("status"), "error");
    // The reply made here carries the caller's identifier, so the caller can match the failure to
    // its request just as if the server had answered.
    EXPECT_EQ(json::parse(*early.reply).at("message-id"), "r");

    // Two items with different ids and opposite states, so that mixing them up, or always taking
    // the first, would show.
    auto list = Back(
        Out(R"({"sceneName":"Scene 1","request-type":"GetSceneItemList","message-id":"sceneitems"})"),
        100,
        {{"sceneItems",
          json::array{
              json::object{
                  {"sceneItemId", 4}, {"sourceName", "Camera"}, {"sceneItemEnabled", true}},
              json::object{
                  {"sceneItemId", 9}, {"sourceName", "Logo"}, {"sceneItemEnabled", false}}}}});
    // The response data holds no scene name, so this one must come from the request that was
    // remembered.
    EXPECT_EQ(list.at("sceneName"), "Scene 1");
    EXPECT_EQ(
        json::serialize(list.at("sceneItems")),
        R"([{"itemId":4,"sourceName":"Camera","render":true},{"itemId":9,"sourceName":"Logo","render":false}])");

    // The pair "Scene 1" and "Logo" now resolves to id 9, not the Camera's 4, and "render":false
    // becomes "sceneItemEnabled":false.
    json::object out = Out(render);
    json::object d = out.at("d").as_object();
    d.erase("requestId");
    EXPECT_EQ(
        json::serialize(d),
        R"({"requestType":"SetSceneItemEnabled","requestData":{"sceneName":"Scene 1","sceneItemId":9,"sceneItemEnabled":false}})");
}

}  // namespace
}  // namespace tally::test
