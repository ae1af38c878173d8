#pragma once
// The app's real main screen (assets/screens/main.json) with every subsystem's components, for
// tests that drive it by taps, most of them against obs-sim on loopback.
#include "ScreenFixture.h"
#include "events/EventsComponents.h"
#include "languages/LanguagesComponents.h"
#include "languages/LocalizationController.h"
#include "link/diagnostics/DiagnosticsComponents.h"
#include "panel/PanelComponents.h"
#include "platform/NetworkInterfaces.h"
#include "platform/Pinger.h"
#include "prompts/PromptsComponents.h"

namespace tally::test {

struct MainScreenFixture : ScreensFixture {
    MainScreenFixture() {
        LocalizationController::ResetInstance();
        RegisterLanguagesComponents(tp.registry);
        RegisterPanelComponents(tp.registry);
        RegisterEventsComponents(tp.registry);
        RegisterPromptsComponents(tp.registry);
        // The sweep could only ever see a loopback gateway here; no test taps it.
        RegisterDiagnosticsComponents(
            tp.registry,
            NetworkServices{&interfaces, [] { return std::make_unique<IcmpPinger>(true); }});
    }
    ~MainScreenFixture() override {
        screen.reset();
        LocalizationController::ResetInstance();
    }
    // Loads the main screen from the store as it is now, and runs its first frames.
    void LoadMainScreen() {
        screen = tp.MakeScreen();
        ui = std::make_unique<UiSystem>(*screen, tp.keyboard);
        ui->SetScreenSize({390, 844});
        loop = std::make_unique<FrameLoop>(*screen, tp.dispatcher, tp.preferences);
        loop->AddStage(*ui);
        ASSERT_TRUE(screen->Load("screens/main.json"));
        session = At("/Main/ServerCommunication").GetComponent<ServerCommunication>();
        for (int i = 0; i < 3; ++i) Frame();
    }

    FixedNetworkInterfaces interfaces{{NetworkInterface{"lo", true, true, {}}}};
};

}  // namespace tally::test
