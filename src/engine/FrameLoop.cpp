/*
 * Runs one frame as a fixed sequence over the dispatcher, the stages, the screen and the
 * preference store, and works out when the next is due from the start time the last one recorded.
 */
#include "engine/FrameLoop.h"

#include "engine/Dispatcher.h"
#include "engine/Screen.h"
#include "platform/Platform.h"
#include "platform/Preferences.h"

namespace tally {

double FrameLoop::NextDue(double interval) const {
    return dispatcher_->NextDue(screen_->GetPlatform().clock.RealtimeSinceStartup(), lastFrameTime_,
                                interval);
}

void FrameLoop::RunFrame() {
    // Read before any work, so spacing between frames counts from their starts.
    lastFrameTime_ = screen_->GetPlatform().clock.RealtimeSinceStartup();
    dispatcher_->BeginFrame(lastFrameTime_);
    if (dispatcher_->Drain(&screen_->GetPlatform().log) > 0) dispatcher_->RequestFrame();
    for (auto* s : stages_) s->OnInput();
    screen_->RunStarts();
    screen_->RunLateUpdates();
    for (auto* s : stages_) s->OnAfterLateUpdate();
    screen_->FlushDestroyed();
    if (preferences_->IsDirty()) preferences_->Save();
    for (auto* s : stages_) s->OnEndOfFrame();
    screen_->EndFrame();
    dispatcher_->EndFrame();
    ++frameCount_;
}

}  // namespace tally
