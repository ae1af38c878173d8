/*
 * Answers 5.x studio-control requests from the state that 4.x clients share, and turns 4.x events
 * into their 5.x form. RunStudio5 first checks a request against the state, then, when something
 * has to change, hands a 4.x request to ObsState::Handle and sorts the events it yields into those
 * sent before the response and those sent after it. StudioEvent5 maps such an event to a category
 * bit and a 5.x body, and Only5 picks out the ones the 4.x protocol lacks. The requests and the
 * events are matched by name, so a new control needs a branch in each of the two chains.
 */
#include "SimProtocolStudio.h"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

namespace obssim {

namespace json = boost::json;

namespace {

// "result" is true for code 100 alone, and an empty comment is left out rather than sent:
// Status(501) gives {"code":501,"result":false}.
json::object Status(int code, std::string_view comment = {}) {
    json::object status{{"code", code}, {"result", code == 100}};
    if (!comment.empty()) status["comment"] = comment;
    return status;
}

// 5.x event categories (eventSubscriptions bits).
constexpr std::int64_t kScenes = 1 << 2;
constexpr std::int64_t kOutputs = 1 << 6;
constexpr std::int64_t kSceneItems = 1 << 7;
constexpr std::int64_t kUi = 1 << 10;

// The returned pointer is never null: an absent key yields one shared JSON null. Callers can
// dereference it at once, and a 4.x event lacking a field becomes a 5.x event whose key is present
// with the value null.
const json::value* Member(const json::object& o, std::string_view key) {
    static const json::value kNull;
    const auto* v = o.if_contains(key);
    return v ? v : &kNull;
}

}  // namespace

// The error-code form of parse keeps bad text from throwing. Text that is no JSON object, or has
// no update-type, gives false and so is not held back from 4.x clients.
bool Only5(const std::string& event4) {
    json::error_code ec;
    json::value parsed = json::parse(event4, ec);
    if (ec || !parsed.is_object()) return false;
    const auto* type = parsed.get_object().if_contains("update-type");
    // 4.9.1 reports no saved replay, and has no level meters either.
    return type && (*type == "ReplayBufferSaved" || *type == "InputVolumeMeters");
}

std::optional<std::pair<std::int64_t, json::object>> StudioEvent5(const json::object& e) {
    const auto* typeValue = e.if_contains("update-type");
    if (!typeValue || !typeValue->is_string()) return std::nullopt;
    // The view points into `e` and is only compared below, so nothing in the result depends on `e`
    // living on.
    std::string_view t = typeValue->get_string();
    // The category travels beside the body, not inside it, so a caller can test the bit against a
    // client's subscriptions without parsing the event.
    auto event = [](std::int64_t category, std::string_view name, json::object data) {
        return std::make_pair(category,
                              json::object{{"eventType", name}, {"eventData", std::move(data)}});
    };
    // An output counts as active in the STARTED state only. ReplayStopping therefore gives
    // outputActive false together with OBS_WEBSOCKET_OUTPUT_STOPPING, and ReplayStarting gives
    // false as well.
    auto output = [&](std::string_view name, std::string_view state) {
        const bool active = state == "STARTED";
        return event(kOutputs, name,
                     {{"outputActive", active},
                      {"outputState", "OBS_WEBSOCKET_OUTPUT_" + std::string(state)}});
    };
    if (t == "ReplayStarting") return output("ReplayBufferStateChanged", "STARTING");
    if (t == "ReplayStarted") return output("ReplayBufferStateChanged", "STARTED");
    if (t == "ReplayStopping") return output("ReplayBufferStateChanged", "STOPPING");
    if (t == "ReplayStopped") return output("ReplayBufferStateChanged", "STOPPED");
    if (t == "ReplayBufferSaved")
        return event(kOutputs, "ReplayBufferSaved",
                     {{"savedReplayPath", *Member(e, "savedReplayPath")}});
    if (t == "VirtualCamStarted") return output("VirtualcamStateChanged", "STARTED");
    if (t == "VirtualCamStopped") return output("VirtualcamStateChanged", "STOPPED");
    if (t == "StudioModeSwitched")
        return event(kUi, "StudioModeStateChanged",
                     {{"studioModeEnabled", *Member(e, "new-state")}});
    if (t == "PreviewSceneChanged")
        return event(kScenes, "CurrentPreviewSceneChanged",
                     {{"sceneName", *Member(e, "scene-name")}});
    // Values are copied whatever their JSON type: item-id 7 with item-visible false becomes
    // sceneItemId 7 with sceneItemEnabled false.
    if (t == "SceneItemVisibilityChanged")
        return event(kSceneItems, "SceneItemEnableStateChanged",
                     {{"sceneItemEnabled", *Member(e, "item-visible")},
                      {"sceneItemId", *Member(e, "item-id")},
                      {"sceneName", *Member(e, "scene-name")}});
    return std::nullopt;
}

// Every refusal is decided from `state` and `data` before the 4.x twin is played, because the
// branches do not look at the twin's reply. A new branch has to make its own checks before it
// calls run.
std::optional<json::object> RunStudio5(const std::string& type, const json::object& data,
                                       ObsState& state, Clock::time_point now,
                                       std::vector<std::string>& events,
                                       std::vector<std::string>& eventsAfter) {
    json::object response;
    json::object out;
    // Plays the 4.x twin on the shared state (so 4.x clients see its events too).
    auto run = [&](json::object request4, bool after = false) {
        // The id only fills the field a 4.x request carries; the reply is parsed here and goes to
        // no client, so a constant will do.
        request4["message-id"] = "sim5";
        auto result = state.Handle(json::serialize(request4), now);
        // Appends, so events already collected by the caller keep their place ahead of the new
        // ones.
        auto& into = after ? eventsAfter : events;
        into.insert(into.end(), result.events.begin(), result.events.end());
        // Needs a reply that is present and holds a JSON object; parse and as_object throw on
        // anything else.
        return json::parse(*result.reply).as_object();
    };
    // `out` must be filled before this is called, since it is copied into the response here.
    // Response data goes only with code 100, and an empty `out` adds no "responseData" key at all.
    auto status = [&](int code, std::string_view comment = {}) {
        response["requestStatus"] = Status(code, comment);
        if (code == 100 && !out.empty()) response["responseData"] = out;
        return response;
    };
    // A value of the wrong type is treated like an absent one, so "sceneName": 5 is answered with
    // 300 for a missing field.
    auto text = [&](std::string_view key) -> std::optional<std::string> {
        const auto* v = data.if_contains(key);
        if (!v || !v->is_string()) return std::nullopt;
        return std::string(v->get_string());
    };
    auto missing = [&](std::string_view field) {
        return status(300, "Your request is missing the `" + std::string(field) + "` field.");
    };
    auto hasScene = [&](const std::string& name) {
        for (const auto& s : state.scenes)
            if (s == name) return true;
        return false;
    };
    constexpr std::string_view kNoReplay = "Replay buffer is not available.";
    constexpr std::string_view kNoVirtualCam = "VirtualCam is not available.";

    if (type == "PauseRecord" || type == "ResumeRecord") {
        // The pause checks come before the test for a running recording, so a second pause is 502
        // and a resume without a pause is 503 whether or not anything records.
        if (type == "PauseRecord" && state.recordingPaused) return status(502);
        if (type == "ResumeRecord" && !state.recordingPaused) return status(503);
        // OBS 29's server accepts a pause while nothing records, and nothing changes.
        if (state.recording)
            run({{"request-type", type == "PauseRecord" ? "PauseRecording" : "ResumeRecording"}});
        return status(100);
    }
    if (type == "GetReplayBufferStatus" || type == "ToggleReplayBuffer" ||
        type == "StartReplayBuffer" || type == "StopReplayBuffer" || type == "SaveReplayBuffer") {
        // Availability comes first, so even the plain status query is answered with 604 while the
        // replay buffer is disabled.
        if (!state.replayBufferEnabled) return status(604, kNoReplay);
        if (type == "SaveReplayBuffer") {
            if (!state.replayBuffer) return status(501);
            // OBS answers at once and reports the file once it is written.
            run({{"request-type", "SaveReplayBuffer"}}, true);
            return status(100);
        }
        // Inside this branch the buffer's state tells which request was refused: running means a
        // Start (500), stopped means a Stop (501).
        if ((type == "StartReplayBuffer" && state.replayBuffer) ||
            (type == "StopReplayBuffer" && !state.replayBuffer))
            return status(state.replayBuffer ? 500 : 501);
        // The 4.x twin is a toggle. It goes the right way for Start and Stop because the check
        // above has already turned away a Start while running and a Stop while stopped.
        if (type != "GetReplayBufferStatus") run({{"request-type", "StartStopReplayBuffer"}});
        // Read after the run, so ToggleReplayBuffer answers with the state the toggle left behind,
        // not the one it found.
        if (type == "GetReplayBufferStatus" || type == "ToggleReplayBuffer")
            out["outputActive"] = state.replayBuffer;
        return status(100);
    }
    if (type == "GetVirtualCamStatus" || type == "ToggleVirtualCam" || type == "StartVirtualCam" ||
        type == "StopVirtualCam") {
        if (!state.virtualCamAvailable) return status(604, kNoVirtualCam);
        // Same guard as for the replay buffer: without it, a StartVirtualCam on a running camera
        // would reach the toggle below and switch it off.
        if ((type == "StartVirtualCam" && state.virtualCam) ||
            (type == "StopVirtualCam" && !state.virtualCam))
            return status(state.virtualCam ? 500 : 501);
        if (type != "GetVirtualCamStatus") run({{"request-type", "StartStopVirtualCam"}});
        if (type == "GetVirtualCamStatus" || type == "ToggleVirtualCam")
            out["outputActive"] = state.virtualCam;
        return status(100);
    }
    if (type == "GetStudioModeEnabled") {
        out["studioModeEnabled"] = state.studioMode;
        return status(100);
    }
    if (type == "SetStudioModeEnabled") {
        const auto* on = data.if_contains("studioModeEnabled");
        // Only a real boolean is accepted; 1 or "true" is answered as a missing field.
        if (!on || !on->is_bool()) return missing("studioModeEnabled");
        // The real server accepts the state it is already in.
        if (on->get_bool() != state.studioMode)
            run({{"request-type", on->get_bool() ? "EnableStudioMode" : "DisableStudioMode"}});
        return status(100);
    }
    if (type == "GetCurrentPreviewScene" || type == "SetCurrentPreviewScene" ||
        type == "TriggerStudioModeTransition") {
        // Tested before the fields, so outside studio mode a SetCurrentPreviewScene without a
        // scene name gets 506, not 300.
        if (!state.studioMode) return status(506);
        if (type == "GetCurrentPreviewScene") {
            out["currentPreviewSceneName"] = state.previewScene;
            return status(100);
        }
        if (type == "TriggerStudioModeTransition") {
            // The transition's events go out before the response, unlike those of
            // SetCurrentPreviewScene below.
            run({{"request-type", "TransitionToProgram"}});
            return status(100);
        }
        auto scene = text("sceneName");
        if (!scene) return missing("sceneName");
        if (!hasScene(*scene))
            return status(600, "No source was found by the name of `" + *scene + "`.");
        run({{"request-type", "SetPreviewScene"}, {"scene-name", *scene}}, true);
        return status(100);
    }
    if (type == "GetSceneItemList" || type == "SetSceneItemEnabled") {
        auto scene = text("sceneName");
        if (!scene) return missing("sceneName");
        if (!hasScene(*scene))
            return status(600, "No source was found by the name of `" + *scene + "`.");
        // Both requests work on this one list, so an id given out by GetSceneItemList is looked up
        // in the same place by SetSceneItemEnabled.
        auto items = state.ItemsOf(*scene);
        if (type == "GetSceneItemList") {
            // sceneItemIndex is the position in ItemsOf, while sceneItemId is the item's own id; a
            // client has to send back the id. An empty scene gives an empty array, which still
            // counts as response data.
            json::array list;
            for (std::size_t i = 0; i < items.size(); ++i)
                list.push_back(json::object{{"inputKind", "color_source_v3"},
                                            {"isGroup", nullptr},
                                            {"sceneItemEnabled", items[i].visible},
                                            {"sceneItemId", items[i].id},
                                            {"sceneItemIndex", i},
                                            {"sceneItemLocked", false},
                                            {"sourceName", items[i].source},
                                            {"sourceType", "OBS_SOURCE_TYPE_INPUT"}});
            out["sceneItems"] = std::move(list);
            return status(100);
        }
        const auto* id = data.if_contains("sceneItemId");
        const auto* enabled = data.if_contains("sceneItemEnabled");
        // Checked in this order, so a request lacking both fields is told about sceneItemId.
        if (!id || !id->is_number()) return missing("sceneItemId");
        if (!enabled || !enabled->is_bool()) return missing("sceneItemEnabled");
        for (const auto& item : items) {
            // Compared as a double, which takes integer and floating JSON numbers alike: 3 and 3.0
            // both find item 3, while 3.5 finds none and ends in the 600 below.
            if (item.id != id->to_number<double>()) continue;
            // The 4.x request names an item by its source, so the id found above is translated to
            // item.source here.
            run({{"request-type", "SetSceneItemRender"},
                 {"scene-name", *scene},
                 {"source", item.source},
                 {"render", enabled->get_bool()}},
                true);
            return status(100);
        }
        return status(600, "No scene items were found in scene `" + *scene + "` with the ID `" +
                               json::serialize(*id) + "`.");
    }
    // An empty result means "not a studio request", which differs from a refusal: those return a
    // response with a failing status.
    return std::nullopt;
}

}  // namespace obssim
