#pragma once
// One frame, in order:
//   1. the main-thread dispatcher is drained (work finished on other threads)
//   2. stages read input (taps, keys, typing) and deliver it to the toolkit
//   3. Start for every component that has not started, then LateUpdate for every one
//   4. stages lay out and paint
//   5. destroyed elements are freed; the preference store saves if this frame wrote to it
//   6. stages end the frame (the keyboard forgets this frame's releases)
// Frames run on demand: the host (the window backend, a test) asks NextDue() when the next
// frame is due and calls RunFrame() then, never faster than the display's target rate. A frame
// that ran posted work or delivered input asks for one more, so whatever reacts to it a frame
// later runs too; so does one that switched a component on (its Start is due), posted an event
// to the bus, or changed the picture after its paint. A change the frame painted, or a message
// it took, asks for nothing more: an idle poll whose replies change nothing costs the frames
// that send and take them, no empty ones. A frame where nothing happened asks for none, and
// the loop sleeps until input, a message, posted work or a wake-up time a component asked for
// (Dispatcher::WakeAt). UI thread only.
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
    // When the next frame is due, by the platform clock, with frames at least `interval`
    // apart unless something from outside (input, a message, another thread's work) arrived:
    // see Dispatcher::NextDue. Infinity: nothing to do until woken.
    double NextDue(double interval) const;
    // The platform clock's time at the start of the last frame (-infinity before the first).
    double LastFrameTime() const { return lastFrameTime_; }

private:
    Screen* screen_;
    Dispatcher* dispatcher_;
    IPreferences* preferences_;
    std::vector<IFrameStage*> stages_;
    long frameCount_ = 0;
    double lastFrameTime_ = -1e300;
};

}  // namespace tally
