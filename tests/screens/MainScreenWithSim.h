#pragma once
// The app's real main screen connected to obs-sim on loopback, for the tests of the screens
// opened from the status strip.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "MainScreenFixture.h"
#include "ObsSimServer.h"

namespace tally::test {

struct MainScreenWithSim : MainScreenFixture {
    ~MainScreenWithSim() override {
        screen.reset();
        sim.reset();
    }
    // obs-sim on an ephemeral loopback port, and a store that points the connect dialog at it
    // and shows no start-up popup.
    obssim::ObsSimServer& StartObsSim(int protocol = 4,
                                      std::optional<std::string> password = std::nullopt,
                                      std::ostream* requestLog = nullptr) {
        obssim::SimOptions options;
        options.port = 0;
        options.protocol = protocol;
        options.password = password;
        options.requestLog = requestLog;
        sim = std::make_unique<obssim::ObsSimServer>(options);
        sim->Start();
        tp.preferences.SetInt("info_shown", 1);
        tp.preferences.SetInt("SessionsCount", 1);
        tp.preferences.SetString("server.ip", "127.0.0.1");
        tp.preferences.SetString("server.port", std::to_string(sim->Port()));
        return *sim;
    }
    // The same, then the main screen loaded and a tap on Connect, until the dialog is gone.
    void StartAndConnect(int protocol, std::ostream* requestLog = nullptr) {
        StartObsSim(protocol, std::nullopt, requestLog);
        LoadMainScreen();
        Tap("/Connect/Dialog/ConnectButton");
        ASSERT_TRUE(PumpUntil([&] { return !Shown("/Connect"); }));
    }
    std::unique_ptr<obssim::ObsSimServer> sim;
};

}  // namespace tally::test
