// The studio controls' events of ObsEvents: pause and resume, the replay buffer, the virtual
// camera, studio mode with its preview scene, and scene items shown or hidden, on both protocols.
#include <algorithm>

#include "link/JsonRead.h"
#include "link/ObsEvents.h"

namespace tally {

namespace {

using boost::json::object;
using Kind = ObsEvent::Kind;

ObsEvent Flag(Kind kind, bool flag) {
    return ObsEvent{kind, std::nullopt, std::nullopt, flag};
}

// An event whose flag is missing or not a boolean reads as nothing.
std::optional<ObsEvent> FlagMember(Kind kind, const object& data, std::string_view key) {
    const auto* value = data.if_contains(key);
    if (!value || !value->is_bool()) return std::nullopt;
    return Flag(kind, value->get_bool());
}

std::optional<ObsEvent> Preview(const object& data, std::string_view key) {
    auto scene = json_read::Text(data, key);
    if (!scene) return std::nullopt;
    ObsEvent event = Flag(Kind::PreviewScene, false);
    event.name = std::move(scene);
    return event;
}

// 5.x outputs that only start and stop (STARTING and STOPPING change nothing shown).
std::optional<ObsEvent> Running(Kind kind, const object& data) {
    auto state = json_read::Text(data, "outputState");
    if (state == "OBS_WEBSOCKET_OUTPUT_STARTED") return Flag(kind, true);
    if (state == "OBS_WEBSOCKET_OUTPUT_STOPPED") return Flag(kind, false);
    return std::nullopt;
}

// The scene, the visibility, and what names the item: `nameKey` (4.x, with an optional id) or
// the id alone (5.x, `nameKey` empty).
std::optional<ObsEvent> ItemShown(const object& data, std::string_view sceneKey,
                                  std::string_view nameKey, std::string_view idKey,
                                  std::string_view visibleKey) {
    auto event = FlagMember(Kind::SceneItemShown, data, visibleKey);
    auto scene = json_read::Text(data, sceneKey);
    if (!event || !scene) return std::nullopt;
    event->name = std::move(scene);
    event->itemId = json_read::Integer(data, idKey);
    // An id that is there but no whole number names no item, not "any item of that source".
    if (!event->itemId && data.contains(idKey)) return std::nullopt;
    if (nameKey.empty()) {
        if (!event->itemId) return std::nullopt;
    } else {
        event->item = json_read::Text(data, nameKey);
        if (!event->item) return std::nullopt;
    }
    return event;
}

template <typename Field, typename Value>
void Set(Field& field, Value value, ObsEventEffect& effect) {
    if (field == value) return;
    field = std::move(value);
    effect.changed = true;
}

// The item an event names in `items`: by id where both have one, else by source name.
std::vector<SceneItem>::iterator FindItem(std::vector<SceneItem>& items, const ObsEvent& event) {
    return std::find_if(items.begin(), items.end(), [&](const SceneItem& item) {
        if (event.itemId && item.id) return *item.id == *event.itemId;
        return event.item && item.source == event.item;
    });
}

void ShowItem(const ObsEvent& event, OBSStats& stats, ObsEventEffect& effect) {
    if (!stats.sceneItems || !event.name) return;
    auto scene = stats.sceneItems->find(*event.name);
    if (scene == stats.sceneItems->end()) return;
    // The map is shared with every copy of the record: change a copy of it.
    std::vector<SceneItem> items = scene->second;
    auto item = FindItem(items, event);
    if (item == items.end() || item->visible == event.flag) return;
    item->visible = event.flag;
    auto map = std::make_shared<SceneItemMap>(*stats.sceneItems);
    (*map)[*event.name] = std::move(items);
    stats.sceneItems = std::move(map);
    effect.changed = true;
}

}  // namespace

std::optional<ObsEvent> ObsEvents::ReadStudio4(std::string_view t, const object& e) {
    if (t == "RecordingPaused") return Flag(Kind::RecordPaused, true);
    if (t == "RecordingResumed") return Flag(Kind::RecordPaused, false);
    if (t == "ReplayStarted") return Flag(Kind::ReplayBuffer, true);
    if (t == "ReplayStopped") return Flag(Kind::ReplayBuffer, false);
    if (t == "VirtualCamStarted") return Flag(Kind::VirtualCam, true);
    if (t == "VirtualCamStopped") return Flag(Kind::VirtualCam, false);
    if (t == "StudioModeSwitched") return FlagMember(Kind::StudioMode, e, "new-state");
    if (t == "PreviewSceneChanged") return Preview(e, "scene-name");
    if (t == "SceneItemVisibilityChanged")
        return ItemShown(e, "scene-name", "item-name", "item-id", "item-visible");
    return std::nullopt;
}

std::optional<ObsEvent> ObsEvents::ReadStudio5(std::string_view t, const object& data) {
    if (t == "ReplayBufferStateChanged") return Running(Kind::ReplayBuffer, data);
    if (t == "ReplayBufferSaved") {
        // The path itself is not shown; an event without one is not a save report.
        if (!json_read::Text(data, "savedReplayPath")) return std::nullopt;
        return Flag(Kind::ReplaySaved, true);
    }
    if (t == "VirtualcamStateChanged") return Running(Kind::VirtualCam, data);
    if (t == "StudioModeStateChanged")
        return FlagMember(Kind::StudioMode, data, "studioModeEnabled");
    if (t == "CurrentPreviewSceneChanged") return Preview(data, "sceneName");
    if (t == "SceneItemEnableStateChanged")
        return ItemShown(data, "sceneName", {}, "sceneItemId", "sceneItemEnabled");
    return std::nullopt;
}

std::optional<WatchedState> ObsEvents::WatchedBy(ObsEvent::Kind kind) {
    switch (kind) {
        case Kind::ReplayBuffer:
        case Kind::ReplaySaved:
            return WatchedState::ReplayBuffer;
        case Kind::VirtualCam:
            return WatchedState::VirtualCam;
        case Kind::StudioMode:
        case Kind::PreviewScene:
            return WatchedState::StudioMode;
        case Kind::SceneItemShown:
            return WatchedState::SceneItems;
        default:
            return std::nullopt;
    }
}

void ObsEvents::ApplyStudio(const ObsEvent& event, OBSStats& stats, ObsEventEffect& effect) {
    switch (event.kind) {
        case Kind::RecordPaused:
            // A pause or resume of a recording not seen starting: it records, for no time yet
            // as far as the app knows (the next poll tells).
            if (!stats.recording) {
                Set(stats.rec_timecode, std::optional<std::string>("00:00:00"), effect);
                Set(stats.recording, true, effect);
            }
            Set(stats.recordingPaused, event.flag, effect);
            break;
        case Kind::ReplayBuffer:
            Set(stats.replayBuffer, event.flag, effect);
            // A buffer that runs is available, whatever OBS refused before.
            if (event.flag) Set(stats.replayBufferError, std::optional<std::string>(), effect);
            break;
        case Kind::ReplaySaved:
            ++stats.replaySaves;
            effect.changed = true;
            break;
        case Kind::VirtualCam:
            Set(stats.virtualCam, event.flag, effect);
            if (event.flag) Set(stats.virtualCamError, std::optional<std::string>(), effect);
            break;
        case Kind::StudioMode:
            Set(stats.studioMode, event.flag, effect);
            if (!event.flag) Set(stats.previewScene, std::optional<std::string>(), effect);
            break;
        case Kind::PreviewScene:
            if (stats.studioMode) Set(stats.previewScene, event.name, effect);
            break;
        case Kind::SceneItemShown:
            ShowItem(event, stats, effect);
            break;
        default:
            break;
    }
}

}  // namespace tally
