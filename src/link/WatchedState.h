#pragma once
// WatchedState: the parts of OBS's state that only the studio-control buttons show. A button
// of such a kind marks what it shows at each late update (IServerCommunication::Watch); the
// session polls, at the status panel's next tick, only what was marked since the last one, so a
// grid without these kinds sends exactly the first version's requests.
#include <cstdint>

namespace tally {

enum class WatchedState : int32_t {
    ReplayBuffer,  // GetReplayBufferStatus
    VirtualCam,    // GetVirtualCamStatus
    StudioMode,    // GetStudioModeStatus, and GetPreviewScene while studio mode is on
    SceneItems,    // GetSceneItemList of one scene
};

}  // namespace tally
