#pragma once
// OBSStats: OBS's live state as last reported. A value record: every read through Stats is a
// copy, and a copy is an independent snapshot. Absent texts are empty optionals, never "".
// The scene list is shared immutable data, so copying the record per button and per frame
// copies a pointer, not the names; a reply replaces the list instead of changing it.
// Names are kept exactly as OBS sent them, whatever their length: mute and scene commands send
// them back and the current scene is found by them. Timecodes are only ever shown, so they are
// kept as they are shown, cut (link/ServerText.h); every screen shows a cut copy of a name.
#include <boost/json/object.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tally {

using SceneList = std::vector<std::optional<std::string>>;

// One source placed in a scene (a scene item) and whether OBS shows it. The id is OBS's scene
// item id, where the reply gave one: 5.x events name an item by it alone.
struct SceneItem {
    SceneItem(std::optional<std::string> source_ = std::nullopt, bool visible_ = false,
              std::optional<std::int64_t> id_ = std::nullopt)
        : source(std::move(source_)), visible(visible_), id(id_) {}
    std::optional<std::string> source;
    bool visible = false;
    std::optional<std::int64_t> id;
};
// Scene items by scene name, for the scenes OBS has reported them for.
using SceneItemMap = std::map<std::string, std::vector<SceneItem>, std::less<>>;

struct OBSStats {
    float average_frame_time = 0;
    float cpu_usage = 0;
    float fps = 0;
    float free_disk_space = 0;
    bool streaming = false;
    bool recording = false;
    std::optional<std::string> rec_timecode;
    std::optional<std::string> stream_timecode;
    std::optional<std::string> mic1;
    bool mic1Mute = false;
    std::optional<std::string> mic2;
    bool mic2Mute = false;
    std::optional<std::string> mic3;
    bool mic3Mute = false;
    std::optional<std::string> desktopAudio1;
    bool desktopAudio1Mute = false;
    std::optional<std::string> desktopAudio2;
    bool desktopAudio2Mute = false;
    std::shared_ptr<const SceneList> scenes;  // null: absent
    std::optional<std::string> currentScene;

    // The studio controls. Each is kept current only while a button of its kind is shown
    // (see WatchedState); the first version's fields above do not depend on them.
    bool recordingPaused = false;                  // "sstats": "recording-paused"
    bool replayBuffer = false;                     // "replaystatus": "isReplayBufferActive"
    std::optional<std::string> replayBufferError;  // why OBS refused the replay buffer
    int32_t replaySaves = 0;                       // "replaysave" replies that succeeded
    bool virtualCam = false;                       // "vcamstatus": "isVirtualCam"
    std::optional<std::string> virtualCamError;    // why OBS refused the virtual camera
    bool studioMode = false;                       // "studio": "studio-mode"
    std::optional<std::string> previewScene;       // "preview": "name"; absent outside studio mode
    std::shared_ptr<const SceneItemMap> sceneItems;  // null: none reported

    // Reads a record authored in a screen asset (member names as the field names above);
    // members missing or of another type keep their initial values.
    static OBSStats FromJson(const boost::json::object& object);
};

}  // namespace tally
