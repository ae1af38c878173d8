#pragma once
// The app's working parts on one screen: the theme and locale controllers, the real OBS
// session and the button grid built from the stored layout, driven by a frame loop at about
// 60 frames a second. The store holds what a user set before every test; tests check it is
// all still there afterwards. Also: threads, open files and resident memory of this process.
#include <dirent.h>

#include <boost/json/parse.hpp>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "appearance/AppearanceComponents.h"
#include "appearance/ColorThemeController.h"
#include "languages/LanguagesComponents.h"
#include "languages/LocalizationController.h"
#include "link/LinkComponents.h"
#include "link/ServerCommunication.h"
#include "panel/PanelComponents.h"
#include "support/Polling.h"
#include "support/TestPlatform.h"
#include "ui/UiSystem.h"

namespace tally::test {

inline int CountEntries(const char* dir) {
    int n = 0;
    if (DIR* d = opendir(dir)) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}
inline int ThreadCount() {
    return CountEntries("/proc/self/task");
}
inline int OpenFiles() {
    return CountEntries("/proc/self/fd");
}
inline long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

class SoakFixture {
public:
    // What the user set before the test: the checks compare the store against it.
    static constexpr const char* kLayout =
        R"({"Buttons":[{"Action":1,"Index":0},{"Action":5,"Index":1}]})";

    SoakFixture() {
        ColorThemeController::ResetInstance();
        LocalizationController::ResetInstance();
        RegisterUiComponents(platform.registry);
        RegisterAppearanceComponents(platform.registry);
        RegisterLanguagesComponents(platform.registry);
        RegisterLinkComponents(platform.registry);
        RegisterPanelComponents(platform.registry);
        auto& p = platform.preferences;
        p.SetString("server.ip", "127.0.0.1");
        p.SetString("layout.custom", kLayout);
        p.SetString("theme", "dark");
        p.SetString("locale", "de");
        p.SetInt("night_mode", 1);
        before_ = p.Values();
        screen->LoadJson(boost::json::parse(R"({"name": "Main", "children": [
            {"name": "Controllers", "components": [
                {"type": "ColorThemeController", "themes": ["themes/light.json", "themes/dark.json"]},
                {"type": "LocalizationController", "baseLocale": "locales/base.json",
                 "locales": ["locales/en.json", "locales/de.json"]}]},
            {"name": "ServerCommunication", "components": [{"type": "ServerCommunication"}]},
            {"template": "templates/panel/grid.json"}]})"),
                         "soak");
        session =
            screen->FindByPath("/Main/ServerCommunication")->GetComponent<ServerCommunication>();
        session->useLocalhost = false;
        session->hostIP = "127.0.0.1";
        session->ConnectionOpened.Add([this] { ++opened; });
        session->ConnectionFailed.Add([this] { ++failed; });
        session->ConnectionClosed.Add([this] { ++closed; });
        ui.SetScreenSize({390, 844});
        loop.AddStage(ui);
    }
    ~SoakFixture() {
        screen.reset();
        ColorThemeController::ResetInstance();
        LocalizationController::ResetInstance();
    }

    // One frame; returns how long it took in milliseconds.
    double Frame() {
        auto start = std::chrono::steady_clock::now();
        platform.clock.Advance(1.0 / 60);
        loop.RunFrame();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    }
    // Frames at about 60 a second until `done` holds; false on time-out.
    bool PumpUntil(const std::function<bool()>& done, double seconds = 5.0) {
        return RunUntil(
            done, [this] { Frame(); }, seconds, std::chrono::milliseconds(2));
    }
    bool Connect(unsigned short port) {
        session->port = port;
        int before = opened, failedBefore = failed, closedBefore = closed;
        session->ConnectToServer();
        return PumpUntil([&] {
                   return opened > before || failed > failedBefore || closed > closedBefore;
               }) &&
               opened > before;
    }
    void Poll() {
        for (auto c : {OBSServerCommands::Status, OBSServerCommands::StreamingStatus,
                       OBSServerCommands::GetSpecialSources, OBSServerCommands::GetSceneList})
            session->SendCommand(c, "");
    }
    int Warnings(std::string_view part) const {
        return platform.sink.Count(LogLevel::Warning, part);
    }
    int Infos(std::string_view part) const { return platform.sink.Count(LogLevel::Info, part); }
    // Everything the user set is still in the store, unchanged.
    bool UserSettingsKept() const {
        for (const auto& [key, value] : before_) {
            auto it = platform.preferences.Values().find(key);
            if (it == platform.preferences.Values().end() || it->second != value) return false;
        }
        return true;
    }

    TestPlatform platform;
    std::unique_ptr<Screen> screen = platform.MakeScreen();
    UiSystem ui{*screen, platform.keyboard};
    FrameLoop loop{*screen, platform.dispatcher, platform.preferences};
    ServerCommunication* session = nullptr;
    int opened = 0, failed = 0, closed = 0;

private:
    std::map<std::string, MemoryPreferences::Value, std::less<>> before_;
};

}  // namespace tally::test
