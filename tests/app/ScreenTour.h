#pragma once
// A tour of every screen and dialog of the real app (offscreen): the app started in a locale,
// each overlay shown alone, the error dialog for each kind of failure, the pages of the
// information popup, the rating dialog, and the main screen connected to an obs-sim on
// loopback. Tests that check what every screen shows walk it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "ObsSimServer.h"
#include "QtTestApp.h"
#include "link/ServerCommunication.h"
#include "prompts/InfoPopupDialog.h"
#include "prompts/MarketingPopupsController.h"
#include "prompts/StarsMultiToggle.h"
#include "screens/ErrorPopup.h"
#include "ui/OpacityGroup.h"

namespace tally::test {

class ScreenTour : public ::testing::Test {
protected:
    struct State {
        const char* name;
        std::function<void(OffscreenApp&)> show;
    };

    // A typical address typed at home: longer than the loopback address the tour connects to.
    static constexpr const char* kTypedAddress = "192.168.178.100";

    void SetUp() override {
        sim.Start();
        for (const auto& scene : sim.State().scenes) serverNames.insert(scene);
        for (const auto& [key, name] : sim.State().specialSources) serverNames.insert(name);
    }

    // The app in `locale`, past its first runs, its screen drawn at `scale` pixels per unit.
    std::unique_ptr<OffscreenApp> Start(const std::string& locale, double scale = 1) {
        auto o = std::make_unique<OffscreenApp>(scale);
        o->app->Preferences().SetString("locale", locale);
        o->app->Preferences().SetInt("info_shown", 1);
        o->app->Preferences().SetInt("rated", 1);
        EXPECT_TRUE(o->app->LoadScreen());
        o->Frames(2);
        return o;
    }

    static Element* At(OffscreenApp& o, const std::string& path) {
        return o.app->GetScreen().FindByPath(path);
    }
    template <typename T>
    static T* Get(OffscreenApp& o, const std::string& path) {
        Element* e = At(o, path);
        return e ? e->GetComponent<T>() : nullptr;
    }
    static void ShowOnly(OffscreenApp& o, const char* overlay) {
        static const char* const overlays[] = {"/Connect",
                                               "/Connections",
                                               "/Error",
                                               "/HowTo",
                                               "/Health",
                                               "/Mixer",
                                               "/Preview",
                                               "/Settings",
                                               "/Diagnostics",
                                               "/Editor/Customize",
                                               "/Editor/SelectButton",
                                               "/Popups"};
        for (const char* path : overlays)
            if (Element* e = At(o, path)) e->SetActive(overlay && std::string(path) == overlay);
    }
    // The popups' layer through its controller (the layer closes itself when nothing is due).
    static void ShowInfo(OffscreenApp& o, int step) {
        ShowOnly(o, nullptr);
        if (auto* c = Get<MarketingPopupsController>(o, "/Popups")) c->ShowInfo();
        if (auto* info = Get<InfoPopupDialog>(o, "/Popups/Info")) info->ShowStep(step);
    }
    static void ShowRate(OffscreenApp& o) {
        ShowInfo(o, 1);
        if (Element* info = At(o, "/Popups/Info")) info->SetActive(false);
        if (Element* rate = At(o, "/Popups/Rate")) rate->SetActive(true);
    }
    static void ShowError(OffscreenApp& o, ConnectionFailure failure) {
        ShowOnly(o, nullptr);
        if (auto* e = Get<ErrorPopup>(o, "/Error/Dialog")) e->ShowFor(failure);
    }

    // Every state of the app while no connection is open.
    static std::vector<State> OfflineStates() {
        return {
            {"connect", [](OffscreenApp& o) { ShowOnly(o, "/Connect"); }},
            {"howto", [](OffscreenApp& o) { ShowOnly(o, "/HowTo"); }},
            {"connections", [](OffscreenApp& o) { ShowOnly(o, "/Connections"); }},
            {"health", [](OffscreenApp& o) { ShowOnly(o, "/Health"); }},
            {"mixer", [](OffscreenApp& o) { ShowOnly(o, "/Mixer"); }},
            {"preview", [](OffscreenApp& o) { ShowOnly(o, "/Preview"); }},
            {"settings", [](OffscreenApp& o) { ShowOnly(o, "/Settings"); }},
            {"customize", [](OffscreenApp& o) { ShowOnly(o, "/Editor/Customize"); }},
            {"select", [](OffscreenApp& o) { ShowOnly(o, "/Editor/SelectButton"); }},
            {"diagnostics", [](OffscreenApp& o) { ShowOnly(o, "/Diagnostics"); }},
            {"error", [](OffscreenApp& o) { ShowError(o, ConnectionFailure::Other); }},
            {"error-password-refused",
             [](OffscreenApp& o) { ShowError(o, ConnectionFailure::PasswordRefused); }},
            {"error-password-needed",
             [](OffscreenApp& o) { ShowError(o, ConnectionFailure::PasswordNeeded); }},
            {"info-1", [](OffscreenApp& o) { ShowInfo(o, 1); }},
            {"info-2", [](OffscreenApp& o) { ShowInfo(o, 2); }},
            {"info-3", [](OffscreenApp& o) { ShowInfo(o, 3); }},
            {"rate", [](OffscreenApp& o) { ShowRate(o); }},
            {"rate-3",
             [](OffscreenApp& o) {
                 ShowRate(o);
                 auto* stars = Get<StarsMultiToggle>(o, "/Popups/Rate/Panel/Stars");
                 auto* third = Get<ToggleButton>(o, "/Popups/Rate/Panel/Stars/Star3");
                 if (stars && third) stars->OnClick(third->Data());
             }},
        };
    }

    // Connects the main screen to the tour's obs-sim, lets the strip and the grid show OBS's
    // state, then shows the typed address of a home network in the strip.
    bool Connect(OffscreenApp& o) {
        ShowOnly(o, nullptr);
        auto* session = Get<ServerCommunication>(o, "/Main/ServerCommunication");
        if (!session) return false;
        session->hostIP = "127.0.0.1";
        session->port = sim.Port();
        session->ConnectToServer();
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!session->IsConnected() && std::chrono::steady_clock::now() < end) {
            o.Frames(1, 0.01);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (!session->IsConnected()) return false;
        for (int i = 0; i < 40; ++i) {  // the polls' replies, and the strip's next tick
            o.Frames(1, 0.05);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        session->hostIP = kTypedAddress;
        o.Frames(8, 0.1);
        return true;
    }

    static float GroupAlpha(const Element& e) {
        float alpha = 1;
        for (const Element* at = &e; at; at = at->Parent())
            if (auto* group = at->GetComponent<OpacityGroup>();
                group && group->IsActiveAndEnabled())
                alpha *= group->Alpha();
        return alpha;
    }

    obssim::ObsSimServer sim{[] {
        obssim::SimOptions options;
        options.port = 0;
        return options;
    }()};
    std::set<std::string> serverNames;
};

}  // namespace tally::test
