#pragma once
// TargetFPS: the start-up hook that sets the frame rate before the first screen loads.
namespace tally {

class IDisplay;

class TargetFPS {
public:
    static constexpr int kFramesPerSecond = 60;
    static void OnBeforeSceneLoadRuntimeMethod(IDisplay& display);
};

}  // namespace tally
