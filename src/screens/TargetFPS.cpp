/*
 * Passes the fixed frame rate to the display it is given.
 */
#include "screens/TargetFPS.h"

#include "platform/Display.h"

namespace tally {

void TargetFPS::OnBeforeSceneLoadRuntimeMethod(IDisplay& display) {
    display.SetTargetFrameRate(kFramesPerSecond);
}

}  // namespace tally
