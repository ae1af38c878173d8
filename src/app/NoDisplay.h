#pragma once
// What the app does on a machine without a display: it says so and how to get a picture of
// the screen instead, and exits with a non-zero status rather than letting Qt abort.
#include <string>

namespace tally {

// True when QGuiApplication can be expected to find a platform: DISPLAY or WAYLAND_DISPLAY is
// set, QT_QPA_PLATFORM chooses one, or the system is not one that needs either.
bool DisplayAvailable();
std::string NoDisplayMessage();
// Until RestoreQtMessages(), a fatal Qt message about the platform plugin (a DISPLAY that
// cannot be reached) prints NoDisplayMessage() and exits with kNoDisplayExitCode.
void ExitCleanlyOnMissingPlatform();
void RestoreQtMessages();

constexpr int kNoDisplayExitCode = 2;

}  // namespace tally
