#include "engine/FrameLoop.h"

#include "engine/Dispatcher.h"
#include "engine/Screen.h"
#include "platform/Platform.h"
#include "platform/Preferences.h"

namespace tally {

void FrameLoop::RunFrame() {
    dispatcher_->Drain(&screen_->GetPlatform().log);
    for (auto* s : stages_) s->OnInput();
    screen_->RunStarts();
    screen_->RunLateUpdates();
    for (auto* s : stages_) s->OnAfterLateUpdate();
    screen_->FlushDestroyed();
    if (preferences_->IsDirty()) preferences_->Save();
    for (auto* s : stages_) s->OnEndOfFrame();
    ++frameCount_;
}

}  // namespace tally
