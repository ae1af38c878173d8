#pragma once
// Everything a component may ask of the device, handed to the engine once at start.
// The app fills it with the real services, tests with fakes; nothing here is global.
#include <optional>
#include <string>

#include "platform/Clock.h"
#include "platform/Culture.h"
#include "platform/Display.h"
#include "platform/Keyboard.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/SecretStore.h"
#include "platform/SharedRandom.h"
#include "platform/UrlOpener.h"

namespace tally {

class IImageDecoder;

struct Platform {
    Log& log;
    IClock& clock;
    IPreferences& preferences;
    IKeyboard& keyboard;
    IDisplay& display;
    IUrlOpener& urls;
    ICulture& culture;
    SharedRandom& random;
    // The system keychain for the OBS password; none: passwords live for the run only.
    ISecretStore* secrets = nullptr;
    // An obsws:// link the app was started with (its command line, or a link opened with it).
    std::optional<std::string> launchLink = std::nullopt;
    // Decodes screenshots off the UI thread; none: pictures show their placeholder.
    IImageDecoder* images = nullptr;
};

}  // namespace tally
