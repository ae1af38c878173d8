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

    // The studio controls. They start at 100 so that the first version's thirteen keep their
    // numbers and the values right after them stay unknown.
    PauseRecording = 100,
    ResumeRecording = 101,
    StartStopReplayBuffer = 102,
    SaveReplayBuffer = 103,
    StartStopVirtualCam = 104,
    EnableStudioMode = 105,
    DisableStudioMode = 106,
    SetPreviewScene = 107,  // payload: the scene's name
    TransitionToProgram = 108,
};

}  // namespace tally
