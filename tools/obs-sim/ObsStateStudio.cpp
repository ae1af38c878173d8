// The studio controls of the pretend OBS, answered as obs-websocket 4.9.1 does: pause and
// resume, the replay buffer, the virtual camera, studio mode and scene items.
#include <algorithm>

#include "ObsState.h"
#include "SortedJson.h"

namespace obssim {

namespace json = boost::json;

// Returns a copy, so changes to it reach the state only if stored back in sceneItems. "Scene 2",
// which has no entry at first, gives one visible item with id 1 named "Scene 2 Color".
std::vector<ObsState::Item> ObsState::ItemsOf(const std::string& scene) const {
    if (auto it = sceneItems.find(scene); it != sceneItems.end()) return it->second;
    return {{1, scene + " Color", true}};
}

// While paused, the end point is frozen at pausedAt; earlier pauses are already left out because
// resuming moves recordStart. Use it only while recording, as the callers do.
Clock::duration ObsState::RecordingTime(Clock::time_point now) const {
    return (recordingPaused ? pausedAt : now) - recordStart;
}

// Expects a reply that already holds the message-id and status "ok", so branches add their own
// fields or call fail. Events are appended to the result, and Handle stamps them afterwards.
bool ObsState::HandleStudio(std::string_view type, const json::object& request, json::object& reply,
                            Result& result, Clock::time_point now) {
    auto fail = [&](std::string_view error) {
        reply["status"] = "error";
        reply["error"] = error;
    };
    // Empty for a missing key as well as for a non-string value, which lets callers fall back with
    // value_or.
    auto text = [&](std::string_view key) -> std::optional<std::string> {
        const auto* v = request.if_contains(key);
        if (!v || !v->is_string()) return std::nullopt;
        return std::string(v->get_string());
    };
    // Takes the fields by value and adds the event's name to them, so a call without fields sends
    // just the name.
    auto event = [&](std::string_view name, json::object e = {}) {
        e["update-type"] = name;
        result.events.push_back(SortedJson(e));
    };
    auto hasScene = [&](const std::string& name) {
        return std::find(scenes.begin(), scenes.end(), name) != scenes.end();
    };

    if (type == "PauseRecording" || type == "ResumeRecording") {
        const bool pause = type == "PauseRecording";
        if (!recording)
            fail("recording is not active");
        else if (pause && recordingPaused)
            fail("recording already paused");
        else if (!pause && !recordingPaused)
            fail("recording is not paused");
        else {
            recordingPaused = pause;
            if (pause)
                pausedAt = now;
            else
                recordStart += now - pausedAt;
            event(pause ? "RecordingPaused" : "RecordingResumed");
        }
    } else if (type == "GetReplayBufferStatus") {
        reply["isReplayBufferActive"] = replayBuffer;
    } else if (type == "StartStopReplayBuffer") {
        // The setting matters only for starting; a buffer that already runs can be stopped even
        // when it has been disabled since.
        if (!replayBuffer && !replayBufferEnabled) {
            fail("replay buffer disabled in settings");
        } else {
            // The request is a toggle, so the new value decides which pair of events goes out.
            replayBuffer = !replayBuffer;
            event(replayBuffer ? "ReplayStarting" : "ReplayStopping");
            event(replayBuffer ? "ReplayStarted" : "ReplayStopped");
        }
    } else if (type == "SaveReplayBuffer") {
        if (!replayBuffer) {
            fail("replay buffer not active");
        } else {
            // Counted before the event is built, so the first save is "Replay 1.mkv".
            ++replaysSaved;
            // 4.9.1 has no event for it; the 5.x protocol reports the written file (Only5).
            event("ReplayBufferSaved",
                  {{"savedReplayPath",
                    "/tmp/obs-sim/Replay " + std::to_string(replaysSaved) + ".mkv"}});
        }
    } else if (type == "GetVirtualCamStatus") {
        reply["isVirtualCam"] = virtualCam;
    } else if (type == "StartStopVirtualCam") {
        // 4.9.1 has no words of its own for a missing device; these are obs-sim's.
        if (!virtualCamAvailable) {
            fail("virtual camera not available");
        } else {
            virtualCam = !virtualCam;
            event(virtualCam ? "VirtualCamStarted" : "VirtualCamStopped");
        }
    } else if (type == "GetStudioModeStatus") {
        reply["studio-mode"] = studioMode;
    } else if (type == "EnableStudioMode" || type == "DisableStudioMode") {
        const bool on = type == "EnableStudioMode";
        if (studioMode == on) {
            fail(on ? "studio mode already active" : "studio mode not active");
        } else {
            studioMode = on;
            // OBS starts studio mode with the program scene in the preview.
            if (on) previewScene = currentScene;
            event("StudioModeSwitched", {{"new-state", on}});
        }
    } else if (type == "GetPreviewScene") {
        if (!studioMode) {
            fail("studio mode not enabled");
        } else {
            reply["name"] = previewScene;
            reply["sources"] = json::array();
        }
    } else if (type == "SetPreviewScene") {
        auto scene = text("scene-name");
        // The mode is checked first, so outside studio mode this error comes back even if the
        // scene is missing or unknown.
        if (!studioMode)
            fail("studio mode not enabled");
        else if (!scene)
            fail("missing request parameters");
        else if (!hasScene(*scene))
            fail("specified scene doesn't exist");
        else {
            previewScene = *scene;
            event("PreviewSceneChanged",
                  {{"scene-name", previewScene}, {"sources", json::array()}});
        }
    } else if (type == "TransitionToProgram") {
        if (!studioMode) {
            fail("studio mode not enabled");
        } else {
            // OBS swaps them: the old program scene goes to the preview.
            std::swap(currentScene, previewScene);
            // Both events are built after the swap. With "Scene 1" live and "Scene 2" in the
            // preview, the first names "Scene 1" as the new preview and the second "Scene 2" as
            // the new program.
            event("PreviewSceneChanged",
                  {{"scene-name", previewScene}, {"sources", json::array()}});
            event("SwitchScenes", {{"scene-name", currentScene}, {"sources", json::array()}});
        }
    } else if (type == "GetSceneItemList") {
        // A request without a scene name means the current program scene, also in studio mode.
        auto scene = text("sceneName").value_or(currentScene);
        if (!hasScene(scene)) {
            fail("requested scene is invalid");
        } else {
            json::array items;
            for (const Item& item : ItemsOf(scene))
                items.push_back(json::object{{"itemId", item.id},
                                             {"sourceKind", "color_source_v3"},
                                             {"sourceName", item.source},
                                             {"sourceType", "input"}});
            reply["sceneName"] = scene;
            reply["sceneItems"] = std::move(items);
        }
    } else if (type == "SetSceneItemRender") {
        auto scene = text("scene-name").value_or(currentScene);
        auto source = text("source");
        const auto* render = request.if_contains("render");
        if (!source || !render || !render->is_bool()) {
            fail("missing request parameters");
        } else if (!hasScene(scene)) {
            fail("requested scene doesn't exist");
        } else {
            // Works on a copy because the scene may have no entry in sceneItems yet; nothing is
            // stored if the item is not found.
            auto items = ItemsOf(scene);
            auto it = std::find_if(items.begin(), items.end(),
                                   [&](const Item& i) { return i.source == *source; });
            if (it == items.end()) {
                fail("specified scene item doesn't exist");
            } else {
                it->visible = render->get_bool();
                // Gives a scene that lived on the default item its own entry, so ItemsOf reports
                // the change from now on. The list is copied, not moved, because the event below
                // still reads through the iterator into it.
                sceneItems[scene] = items;
                event("SceneItemVisibilityChanged", {{"scene-name", scene},
                                                     {"item-name", *source},
                                                     {"item-id", it->id},
                                                     {"item-visible", it->visible}});
            }
        }
    } else {
        // Tells Handle that the type is unknown here too, upon which it answers "invalid request
        // type".
        return false;
    }
    return true;
}

}  // namespace obssim
