#include "link/StudioReplies.h"

#include "link/JsonRead.h"
#include "platform/Log.h"

namespace tally {

namespace json = boost::json;

namespace {

bool Failed(const json::object& reply) {
    return json_read::Text(reply, "status") == "error";
}

// An error reply marks the output unavailable (logged once per new reason); any other reply
// to a request that would have failed clears the mark.
void SetAvailability(std::optional<std::string>& error, const json::object& reply,
                     std::string_view what, Log* log) {
    if (!Failed(reply)) {
        error.reset();
        return;
    }
    std::string why = json_read::Text(reply, "error").value_or("no reason given");
    if (error != why && log) log->Warning("OBS: " + std::string(what) + " is unavailable: " + why);
    error = std::move(why);
}

std::vector<SceneItem> ReadItems(const json::value* list, std::string_view nameKey,
                                 std::string_view idKey, const std::vector<SceneItem>* before) {
    std::vector<SceneItem> items;
    if (!list || !list->is_array()) return items;
    for (const auto& entry : list->get_array()) {
        static const json::object kNone;
        const json::object& o = entry.is_object() ? entry.get_object() : kNone;
        SceneItem item{json_read::Text(o, nameKey), json_read::Bool(o, "render"),
                       json_read::Integer(o, idKey)};
        // A line that does not report visibility here (4.x) keeps what the scene list said.
        if (!o.contains("render") && before) {
            for (const SceneItem& old : *before)
                if (old.source == item.source) {
                    item.visible = old.visible;
                    break;
                }
        }
        items.push_back(std::move(item));
    }
    return items;
}

void PutScene(OBSStats& stats, const std::string& scene, std::vector<SceneItem> items) {
    auto map = stats.sceneItems ? std::make_shared<SceneItemMap>(*stats.sceneItems)
                                : std::make_shared<SceneItemMap>();
    (*map)[scene] = std::move(items);
    stats.sceneItems = std::move(map);
}

}  // namespace

bool StudioReplies::Handle(std::string_view key, const json::object& reply, OBSStats& stats,
                           Log* log) {
    if (key == "replaystatus") {
        stats.replayBuffer = json_read::Bool(reply, "isReplayBufferActive");
        // A status that answers says nothing about availability unless the buffer runs.
        if (Failed(reply) || stats.replayBuffer)
            SetAvailability(stats.replayBufferError, reply, "the replay buffer", log);
    } else if (key == "replaytoggle") {
        SetAvailability(stats.replayBufferError, reply, "the replay buffer", log);
    } else if (key == "replaysave") {
        if (Failed(reply) && log)
            log->Info("OBS did not save the replay: " +
                      json_read::Text(reply, "error").value_or("no reason given"));
        // OBS answers a save at once and writes the file after; where the protocol reports the
        // written file, only that report confirms it (a save that fails on the disk sends none).
        else if (!Failed(reply) && !json_read::Bool(reply, "confirmed-by-event"))
            ++stats.replaySaves;
    } else if (key == "vcamstatus") {
        stats.virtualCam = json_read::Bool(reply, "isVirtualCam");
        if (Failed(reply) || stats.virtualCam)
            SetAvailability(stats.virtualCamError, reply, "the virtual camera", log);
    } else if (key == "vcamtoggle") {
        SetAvailability(stats.virtualCamError, reply, "the virtual camera", log);
    } else if (key == "studio") {
        stats.studioMode = json_read::Bool(reply, "studio-mode");
        if (!stats.studioMode) stats.previewScene.reset();
    } else if (key == "preview") {
        stats.previewScene = Failed(reply) ? std::nullopt : json_read::Text(reply, "name");
    } else if (key == "sceneitems") {
        auto scene = json_read::Text(reply, "sceneName");
        if (!scene) return true;  // an error reply names no scene: nothing to update
        const std::vector<SceneItem>* before = nullptr;
        if (stats.sceneItems)
            if (auto it = stats.sceneItems->find(*scene); it != stats.sceneItems->end())
                before = &it->second;
        PutScene(stats, *scene,
                 ReadItems(reply.if_contains("sceneItems"), "sourceName", "itemId", before));
    } else {
        return false;
    }
    return true;
}

void StudioReplies::SceneListSources(const json::object& reply, OBSStats& stats) {
    const auto* list = reply.if_contains("scenes");
    if (!list || !list->is_array()) return;
    std::shared_ptr<SceneItemMap> map;
    for (const auto& entry : list->get_array()) {
        if (!entry.is_object()) continue;
        const auto& scene = entry.get_object();
        auto name = json_read::Text(scene, "name");
        const auto* sources = scene.if_contains("sources");
        if (!name || !sources || !sources->is_array()) continue;
        if (!map)
            map = stats.sceneItems ? std::make_shared<SceneItemMap>(*stats.sceneItems)
                                   : std::make_shared<SceneItemMap>();
        (*map)[*name] = ReadItems(sources, "name", "id", nullptr);
    }
    if (map) stats.sceneItems = std::move(map);
}

}  // namespace tally
