/*
 * Builds a record from JSON whose keys are the field names with underscores, unlike the hyphenated
 * keys of OBS's replies. Scene lists and scene items are filled through pointers to mutable data
 * and then stored as pointers to const. The two error texts and the replay save count are not read
 * and keep their defaults.
 */
#include "link/OBSStats.h"

#include "link/JsonRead.h"

namespace tally {

OBSStats OBSStats::FromJson(const boost::json::object& o) {
    OBSStats s;
    s.average_frame_time = json_read::Float(o, "average_frame_time");
    s.cpu_usage = json_read::Float(o, "cpu_usage");
    s.fps = json_read::Float(o, "fps");
    s.free_disk_space = json_read::Float(o, "free_disk_space");
    s.streaming = json_read::Bool(o, "streaming");
    s.recording = json_read::Bool(o, "recording");
    s.rec_timecode = json_read::Text(o, "rec_timecode");
    s.stream_timecode = json_read::Text(o, "stream_timecode");
    s.mic1 = json_read::Text(o, "mic1");
    s.mic1Mute = json_read::Bool(o, "mic1Mute");
    s.mic2 = json_read::Text(o, "mic2");
    s.mic2Mute = json_read::Bool(o, "mic2Mute");
    s.mic3 = json_read::Text(o, "mic3");
    s.mic3Mute = json_read::Bool(o, "mic3Mute");
    s.desktopAudio1 = json_read::Text(o, "desktopAudio1");
    s.desktopAudio1Mute = json_read::Bool(o, "desktopAudio1Mute");
    s.desktopAudio2 = json_read::Text(o, "desktopAudio2");
    s.desktopAudio2Mute = json_read::Bool(o, "desktopAudio2Mute");
    // Without an array, scenes stays null, meaning absent; an empty array gives a list with no
    // entries.
    if (const auto* list = o.if_contains("scenes"); list && list->is_array()) {
        auto scenes = std::make_shared<SceneList>();
        // Scenes are plain strings here, not objects with a "name". Another type keeps its place
        // as an empty optional: ["A", 5, "B"] gives three entries, the middle one empty.
        for (const auto& v : list->get_array())
            scenes->push_back(v.is_string()
                                  ? std::optional<std::string>(std::string(v.get_string()))
                                  : std::nullopt);
        s.scenes = std::move(scenes);
    }
    s.currentScene = json_read::Text(o, "currentScene");
    s.recordingPaused = json_read::Bool(o, "recordingPaused");
    s.replayBuffer = json_read::Bool(o, "replayBuffer");
    s.virtualCam = json_read::Bool(o, "virtualCam");
    s.studioMode = json_read::Bool(o, "studioMode");
    s.previewScene = json_read::Text(o, "previewScene");
    // "sceneItems": {"Scene 1": [{"source": "Camera", "visible": true}, ...], ...}
    if (const auto* map = o.if_contains("sceneItems"); map && map->is_object()) {
        auto items = std::make_shared<SceneItemMap>();
        for (const auto& [scene, list] : map->get_object()) {
            // The entry is created before the type check, so a scene whose value is not an array
            // is still present, with no items.
            auto& into = (*items)[std::string(scene)];
            if (!list.is_array()) continue;
            // Items that are not objects are dropped. The others get no id, since authored items
            // have none.
            for (const auto& item : list.get_array())
                if (item.is_object())
                    into.push_back({json_read::Text(item.get_object(), "source"),
                                    json_read::Bool(item.get_object(), "visible")});
        }
        s.sceneItems = std::move(items);
    }
    return s;
}

}  // namespace tally
