#pragma once
// The app's real main screen (assets/screens/main.json) connected to obs-sim on loopback, for
// the tests of the screens opened from the status strip.
#include <gtest/gtest.h>

#include "ObsSimServer.h"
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

struct MainScreenWithSim : ScreensFixture {
    MainScreenWithSim() {
        LocalizationController::ResetInstance();
        RegisterLanguagesComponents(tp.registry);
        RegisterPanelComponents(tp.registry);
        RegisterEventsComponents(tp.registry);
        RegisterPromptsComponents(tp.registry);
        RegisterDiagnosticsComponents(
            tp.registry,
            NetworkServices{&interfaces, [] { return std::make_unique<IcmpPinger>(true); }});
    }
    ~MainScreenWithSim() override {
        screen.reset();
        sim.reset();
        LocalizationController::ResetInstance();
    }
    void StartAndConnect(int protocol, std::ostream* requestLog = nullptr) {
        obssim::SimOptions options;
        options.port = 0;
        options.protocol = protocol;
        options.requestLog = requestLog;
        sim = std::make_unique<obssim::ObsSimServer>(options);
        sim->Start();
        tp.preferences.SetInt("info_shown", 1);
        tp.preferences.SetInt("SessionsCount", 1);
        tp.preferences.SetString("server.ip", "127.0.0.1");
        tp.preferences.SetString("server.port", std::to_string(sim->Port()));
        screen = tp.MakeScreen();
        ui = std::make_unique<UiSystem>(*screen, tp.keyboard);
        ui->SetScreenSize({390, 844});
        loop = std::make_unique<FrameLoop>(*screen, tp.dispatcher, tp.preferences);
        loop->AddStage(*ui);
        ASSERT_TRUE(screen->Load("screens/main.json"));
        session = At("/Main/ServerCommunication").GetComponent<ServerCommunication>();
        for (int i = 0; i < 3; ++i) Frame();
        Tap("/Connect/Dialog/ConnectButton");
        ASSERT_TRUE(PumpUntil([&] { return !Shown("/Connect"); }));
    }
    FixedNetworkInterfaces interfaces{{NetworkInterface{"lo", true, true, {}}}};
    std::unique_ptr<obssim::ObsSimServer> sim;
};

}  // namespace tally::test
