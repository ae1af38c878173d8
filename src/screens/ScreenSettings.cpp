/*
 * Asks the platform display to stay awake when the component starts.
 */
#include "screens/ScreenSettings.h"

#include "platform/Platform.h"

namespace tally {

void ScreenSettings::Start() {
    GetPlatform().display.SetKeepAwake(true);
}

}  // namespace tally
