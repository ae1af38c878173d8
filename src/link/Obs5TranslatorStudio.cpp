// The studio controls of Obs5Translator: their 4.x requests in 5.x form and their responses
// back in the 4.x form the response handler reads.
#include "link/JsonRead.h"
#include "link/Obs5Translator.h"

namespace tally {

namespace json = boost::json;

// Requests without parameters are answered from a table; the rest are matched by name and check
// their own members first. When `error` is set the return value is still true and
// `pending.requestType` has not been filled, so `error` has to be looked at before `pending` is
// used. `pending.kind` keeps its default, Plain, wherever no other kind is assigned.
bool Obs5Translator::StudioRequest(std::string_view type, const json::object& o, Pending& pending,
                                   json::object& data, std::string& error) const {
    struct Simple {
        std::string_view request4, request5;
        Kind kind;
    };
    // SaveReplayBuffer, GetReplayBufferStatus and GetVirtualCamStatus keep their names but still
    // need a row, because the row's kind is what makes StudioReply translate the response.
    static constexpr Simple kSimple[] = {
        {"PauseRecording", "PauseRecord", Kind::Plain},
        {"ResumeRecording", "ResumeRecord", Kind::Plain},
        {"StartStopReplayBuffer", "ToggleReplayBuffer", Kind::Plain},
        {"SaveReplayBuffer", "SaveReplayBuffer", Kind::ReplaySave},
        {"GetReplayBufferStatus", "GetReplayBufferStatus", Kind::ReplayStatus},
        {"StartStopVirtualCam", "ToggleVirtualCam", Kind::Plain},
        {"GetVirtualCamStatus", "GetVirtualCamStatus", Kind::VirtualCamStatus},
        {"GetStudioModeStatus", "GetStudioModeEnabled", Kind::StudioStatus},
        {"GetPreviewScene", "GetCurrentPreviewScene", Kind::PreviewScene},
        {"TransitionToProgram", "TriggerStudioModeTransition", Kind::Plain},
    };
    // A match returns before `data` is touched, so these requests add no request data.
    for (const Simple& simple : kSimple) {
        if (simple.request4 != type) continue;
        pending.kind = simple.kind;
        pending.requestType = std::string(simple.request5);
        return true;
    }
    auto text = [&](std::string_view key) { return json_read::Text(o, key); };
    if (type == "EnableStudioMode" || type == "DisableStudioMode") {
        pending.requestType = "SetStudioModeEnabled";
        // The comparison is evaluated first and its result stored: true for EnableStudioMode,
        // false for DisableStudioMode.
        data["studioModeEnabled"] = type == "EnableStudioMode";
    } else if (type == "SetPreviewScene") {
        auto scene = text("scene-name");
        if (!scene) {
            error = "missing request parameters";
            return true;
        }
        pending.requestType = "SetCurrentPreviewScene";
        data["sceneName"] = *scene;
    } else if (type == "GetSceneItemList") {
        // The key is "sceneName" here, while SetPreviewScene and SetSceneItemRender read
        // "scene-name".
        auto scene = text("sceneName");
        if (!scene) {
            error = "missing request parameters";
            return true;
        }
        pending.kind = Kind::SceneItems;
        pending.requestType = "GetSceneItemList";
        // StudioReply takes the scene from here, both for the reply and as the key under which it
        // stores the item ids.
        pending.source = *scene;
        data["sceneName"] = *scene;
    } else if (type == "SetSceneItemRender") {
        auto scene = text("scene-name");
        auto source = text("source");
        const auto* render = o.if_contains("render");
        // A "render" that is present but not a boolean, such as 1, is refused too; get_bool below
        // relies on this check.
        if (!scene || !source || !render || !render->is_bool()) {
            error = "missing request parameters";
            return true;
        }
        // 5.x names a scene item by its id, which only a scene item list tells.
        auto inScene = sceneItemIds_.find(*scene);
        // Points into sceneItemIds_, which this const method cannot change, so it stays valid
        // until the id is copied into `data`.
        const json::value* id = nullptr;
        if (inScene != sceneItemIds_.end())
            if (auto it = inScene->second.find(*source); it != inScene->second.end())
                id = &it->second;
        // Reached with null both when the scene was never listed and when its last list had no
        // such source. A GetSceneItemList for that scene has to be answered first.
        if (!id) {
            error = "specified scene item doesn't exist";
            return true;
        }
        pending.requestType = "SetSceneItemEnabled";
        data["sceneName"] = *scene;
        data["sceneItemId"] = *id;
        data["sceneItemEnabled"] = render->get_bool();
    } else {
        return false;
    }
    return true;
}

// Adds members to `reply` according to the kind StudioRequest stored. For SceneItems it also
// refreshes sceneItemIds_, which later SetSceneItemRender requests depend on.
void Obs5Translator::StudioReply(const Pending& pending, const json::object& r,
                                 json::object& reply) {
    switch (pending.kind) {
        case Kind::ReplayStatus:
            reply["isReplayBufferActive"] = json_read::Bool(r, "outputActive");
            break;
        case Kind::VirtualCamStatus:
            reply["isVirtualCam"] = json_read::Bool(r, "outputActive");
            break;
        case Kind::StudioStatus:
            reply["studio-mode"] = json_read::Bool(r, "studioModeEnabled");
            break;
        case Kind::PreviewScene: {
            // 5.1 names it "currentPreviewSceneName"; later servers add "sceneName".
            auto name = json_read::Text(r, "currentPreviewSceneName");
            // With neither name present, "name" is left out of the reply rather than sent empty.
            if (!name) name = json_read::Text(r, "sceneName");
            if (name) reply["name"] = *name;
            break;
        }
        case Kind::SceneItems: {
            reply["sceneName"] = pending.source;
            auto& ids = sceneItemIds_[pending.source];
            // Each response replaces all ids of its scene, so items since removed cannot be
            // addressed by a stale id. A response without a usable list leaves the scene with no
            // ids.
            ids.clear();
            json::array items;
            if (const auto* list = r.if_contains("sceneItems"); list && list->is_array()) {
                for (const auto& entry : list->get_array()) {
                    if (!entry.is_object()) continue;
                    const auto& item = entry.get_object();
                    json::object out;
                    // An item lacking an id or a source name is still listed in the reply, but not
                    // remembered. With id 3 and then id 7 both for "Cam", the reply shows two
                    // items while `ids` keeps "Cam" -> 3, so a later SetSceneItemRender for "Cam"
                    // acts on item 3.
                    const auto* id = item.if_contains("sceneItemId");
                    auto source = json_read::Text(item, "sourceName");
                    if (id) out["itemId"] = *id;
                    if (source) out["sourceName"] = *source;
                    out["render"] = json_read::Bool(item, "sceneItemEnabled");
                    // The first item of a source wins, as 4.x finds a source by name.
                    if (id && source && !ids.contains(*source)) ids.emplace(*source, *id);
                    items.push_back(std::move(out));
                }
            }
            reply["sceneItems"] = std::move(items);
            break;
        }
        case Kind::ReplaySave:
            // The reply below promises an event, so taking 64 out of kEventSubscriptions must stop
            // the build.
            static_assert(kEventSubscriptions & 64, "ReplayBufferSaved is an Outputs event");
            reply["confirmed-by-event"] = true;
            break;
        // Plain requests land here and get no extra members.
        default:
            break;
    }
}

}  // namespace tally
