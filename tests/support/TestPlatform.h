#pragma once
// Fakes for every device service and a screen built on them, for tests in one process.
// Assets come from the repository's assets folder unless a test passes its own folder.
#include <memory>

#include "engine/AssetLibrary.h"
#include "engine/ComponentRegistry.h"
#include "engine/Dispatcher.h"
#include "engine/FrameLoop.h"
#include "engine/Screen.h"
#include "platform/MemoryPreferences.h"
#include "platform/Platform.h"

namespace tally::test {

struct TestPlatform {
    explicit TestPlatform(std::filesystem::path assetRoot = TALLY_ASSET_DIR)
        : assets(std::move(assetRoot), log) {}

    MemoryLogSink sink{false};
    Log log{sink};
    FakeClock clock;
    MemoryPreferences preferences;
    KeyboardState keyboard;
    FixedDisplay display{390, 844};
    RecordingUrlOpener urls;
    InvariantCulture culture;
    SharedRandom random{12345};
    Platform platform{log, clock, preferences, keyboard, display, urls, culture, random};
    Dispatcher dispatcher;
    AssetLibrary assets;
    ComponentRegistry registry;

    EngineContext Context() { return EngineContext{platform, dispatcher, assets, registry}; }
    std::unique_ptr<Screen> MakeScreen() { return std::make_unique<Screen>(Context()); }
};

}  // namespace tally::test
