// The studio controls' requests of ServerCommunication (4.x form; a 5.x line translates them):
// pause and resume, the replay buffer, the virtual camera, studio mode and scene items, and
// the polls of what the shown buttons watch.
#include "link/JsonWriter.h"
#include "link/ServerCommunication.h"
#include "platform/Platform.h"

namespace tally {

namespace {

// Each state gets the bit at its enum value, so StudioMode, the third, is 1u << 2 = 4. One 32-bit
// mask therefore has room for 32 states.
uint32_t Bit(WatchedState what) {
    return 1u << static_cast<uint32_t>(what);
}

}  // namespace

// Marks add up until SendWatchedPolls takes them, and several buttons on one scene lead to a
// single request. A scene item mark with an empty scene sets the bit but asks for nothing.
void ServerCommunication::Watch(WatchedState what, std::string_view scene) {
    watched_ |= Bit(what);
    if (what == WatchedState::SceneItems && !scene.empty() && !watchedScenes_.contains(scene))
        watchedScenes_.emplace(scene);
}

// The marks of the last poll count as well, because SendWatchedPolls empties the current ones;
// otherwise the answer would drop to false until the buttons mark again.
bool ServerCommunication::Watching(WatchedState what) const {
    return ((watched_ | lastWatched_) & Bit(what)) != 0;
}

void ServerCommunication::SendWatchedPolls() {
    // Taking the marks also clears them, so a state that no button marks again is left out of the
    // next poll.
    const uint32_t watched = std::exchange(watched_, 0);
    lastWatched_ = watched;
    auto scenes = std::exchange(watchedScenes_, {});
    if (watched & Bit(WatchedState::ReplayBuffer))
        EchoSimpleMessage("GetReplayBufferStatus", "replaystatus");
    if (watched & Bit(WatchedState::VirtualCam))
        EchoSimpleMessage("GetVirtualCamStatus", "vcamstatus");
    if (watched & Bit(WatchedState::StudioMode)) {
        // The check below uses the mode known before this request is answered, so the preview
        // scene may first be asked for one poll after studio mode turns on.
        EchoSimpleMessage("GetStudioModeStatus", "studio");
        // Outside studio mode OBS has no preview scene and answers the question with an error.
        if (stats_.studioMode) EchoSimpleMessage("GetPreviewScene", "preview");
    }
    for (const std::string& scene : scenes) RequestSceneItems(scene);
}

void ServerCommunication::RequestSceneItems(const std::string& scene) {
    JsonWriter writer;
    writer.Text("sceneName", scene);
    writer.Text("request-type", "GetSceneItemList");
    // The identifier is the same for every scene; StudioReplies tells the replies apart by the
    // "sceneName" they carry.
    writer.Text("message-id", "sceneitems");
    SendText(writer.Finish());
}

void ServerCommunication::SetSceneItemRender(const std::string& scene, const std::string& source,
                                             bool render) {
    JsonWriter writer;
    // The key is "scene-name" here but "sceneName" in the item list request; the two requests
    // spell it differently, so they can't share one helper as it stands.
    writer.Text("scene-name", scene);
    writer.Text("source", source);
    writer.Bool("render", render);
    writer.Text("request-type", "SetSceneItemRender");
    writer.Text("message-id", NewMessageID(16));
    SendText(writer.Finish());
}

// True means the command belongs to this group, not that a request went out or succeeded. Only
// SetPreviewScene reads the payload.
bool ServerCommunication::SendStudioCommand(OBSServerCommands command,
                                            const std::optional<std::string>& payload) {
    using C = OBSServerCommands;
    switch (command) {
        case C::PauseRecording:
            EchoSimpleMessage("PauseRecording");
            return true;
        case C::ResumeRecording:
            EchoSimpleMessage("ResumeRecording");
            return true;
        // Fixed identifiers: their error replies say the output is unavailable.
        case C::StartStopReplayBuffer:
            EchoSimpleMessage("StartStopReplayBuffer", "replaytoggle");
            return true;
        case C::SaveReplayBuffer:
            EchoSimpleMessage("SaveReplayBuffer", "replaysave");
            return true;
        case C::StartStopVirtualCam:
            EchoSimpleMessage("StartStopVirtualCam", "vcamtoggle");
            return true;
        case C::EnableStudioMode:
            EchoSimpleMessage("EnableStudioMode");
            return true;
        case C::DisableStudioMode:
            EchoSimpleMessage("DisableStudioMode");
            return true;
        case C::TransitionToProgram:
            EchoSimpleMessage("TransitionToProgram");
            return true;
        case C::SetPreviewScene: {
            // Only a missing payload stops here; a present but empty name is sent as it is.
            if (!payload) {
                GetLog().Info("SetPreviewScene not sent: the scene has no name");
                return true;
            }
            JsonWriter writer;
            writer.Text("scene-name", *payload);
            writer.Text("request-type", "SetPreviewScene");
            writer.Text("message-id", NewMessageID(16));
            SendText(writer.Finish());
            return true;
        }
        default:
            return false;
    }
}

}  // namespace tally
