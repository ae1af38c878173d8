#pragma once
// One frame, in order:
//   1. the main-thread dispatcher is drained (work finished on other threads)
//   2. stages read input (taps, keys, typing) and deliver it to the toolkit
//   3. Start for every component that has not started, then LateUpdate for every one
//   4. stages lay out and paint
//   5. destroyed elements are freed; the preference store saves if this frame wrote to it
//   6. stages end the frame (the keyboard forgets this frame's releases)
// The window backend or a test calls RunFrame() at the target frame rate. UI thread only.
#include <vector>

namespace tally {

class Screen;
class Dispatcher;
class IPreferences;

class IFrameStage {
public:
    virtual ~IFrameStage() = default;
    virtual void OnInput() {}
    virtual void OnAfterLateUpdate() {}
    virtual void OnEndOfFrame() {}
};

class FrameLoop {
public:
    FrameLoop(Screen& screen, Dispatcher& dispatcher, IPreferences& preferences)
        : screen_(&screen), dispatcher_(&dispatcher), preferences_(&preferences) {}

    void AddStage(IFrameStage& stage) { stages_.push_back(&stage); }
    void RunFrame();
    long FrameCount() const { return frameCount_; }

private:
    Screen* screen_;
    Dispatcher* dispatcher_;
    IPreferences* preferences_;
    std::vector<IFrameStage*> stages_;
    long frameCount_ = 0;
};

}  // namespace tally
