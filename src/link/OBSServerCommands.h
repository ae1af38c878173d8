#pragma once
#include <cstdint>

namespace tally {

// The commands the UI sends to OBS; the values are stored in layouts and button assets.
enum class OBSServerCommands : int32_t {
    Status = 0,
    StreamingStatus = 1,
    GetSpecialSources = 2,
    GetSceneList = 3,
    StartStreaming = 4,
    StopStreaming = 5,
    StartRecording = 6,
    StopRecording = 7,
    DesktopAudioMute = 8,
    DesktopAudioUnmute = 9,
    MicMute = 10,
    MicUnmute = 11,
    SetCurrentScene = 12,
};

}  // namespace tally
