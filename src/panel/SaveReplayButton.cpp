/*
 * Recognizes a completed save by a change in the count of saves between two refreshes, and times
 * the confirmation with a deadline on the realtime clock. LateUpdate settles the deadline before
 * it repaints, because GetLook reads it.
 */
#include "panel/SaveReplayButton.h"

#include "languages/LC.h"
#include "link/IServerCommunication.h"
#include "platform/Platform.h"

namespace tally {

void SaveReplayButton::WatchState() const {
    server->Watch(WatchedState::ReplayBuffer);
}

void SaveReplayButton::LateUpdate() {
    if (!RefreshStats(stats)) return;
    const double now = GetPlatform().clock.RealtimeSinceStartup();
    // The first count seen is history; only a later one is a replay saved while shown.
    if (seenSaves_ >= 0 && stats.replaySaves != seenSaves_) confirmUntil_ = now + kConfirmSeconds;
    seenSaves_ = stats.replaySaves;
    // A save noticed at 10 s sets the deadline to 12 s, and the first refresh after that clears
    // it; another save in between moves it later.
    if (confirmUntil_ >= 0 && now > confirmUntil_) confirmUntil_ = -1;
    WatchState();
    UpdateAppearance();
}

StudioButton::Look SaveReplayButton::GetLook() const {
    if (stats.replayBufferError) return {State::Dimmed, LC::TR("button.unavailable")};
    // Tested before the buffer's own state, so the confirmation still shows if the buffer stops
    // meanwhile.
    if (confirmUntil_ >= 0) return {State::On, LC::TR("button.replay.saved"), ColorId::Selection};
    if (!stats.replayBuffer) return {State::Dimmed, LC::TR("button.replay.save")};
    return {State::Off, LC::TR("button.replay.save")};
}

void SaveReplayButton::OnClick() {
    if (server && stats.replayBuffer && !stats.replayBufferError)
        server->SendCommand(OBSServerCommands::SaveReplayBuffer, std::string());
    CommandButton::OnClick();
}

}  // namespace tally
