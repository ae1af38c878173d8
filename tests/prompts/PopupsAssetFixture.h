#pragma once
// The shipped popups layer (templates/prompts/popups.json) on a screen like the app's: the
// theme and localization controllers, the bus with a recording listener, taps through the
// toolkit's UiSystem.
#include <boost/json.hpp>
#include <memory>
#include <string>
#include <vector>

#include "appearance/AppearanceComponents.h"
#include "appearance/ColorThemeController.h"
#include "events/EventsComponents.h"
#include "events/IEventListener.h"
#include "events/SessionCounter.h"
#include "languages/LanguagesComponents.h"
#include "languages/LocalizationController.h"
#include "prompts/PromptsComponents.h"
#include "support/TestPlatform.h"
#include "support/UiDriving.h"
#include "ui/UiSystem.h"

namespace tally::test {

class KeyRecorder : public Component, public IEventListener {
    TALLY_COMPONENT(KeyRecorder)
public:
    void OnEvent(EventData data) override { keys.push_back(data.Key); }
    std::vector<std::string> keys;
};

struct PopupsApp {
    explicit PopupsApp(const MemoryPreferences& prefs) {
        SessionCounter::ResetClassState();
        ColorThemeController::ResetInstance();
        LocalizationController::ResetInstance();
        tp.preferences = prefs;
        RegisterUiComponents(tp.registry);
        RegisterAppearanceComponents(tp.registry);
        RegisterLanguagesComponents(tp.registry);
        RegisterEventsComponents(tp.registry);
        RegisterPromptsComponents(tp.registry);
        tp.registry.Register<KeyRecorder>();
        screen = tp.MakeScreen();
        // The popups layer comes before the bus in the tree on purpose: the start-up choice
        // still reaches it.
        loaded = screen->LoadJson(boost::json::parse(R"({"roots": [
            {"name": "Controllers", "components": [
                {"type": "ColorThemeController", "themes": ["themes/dark.json", "themes/light.json"]},
                {"type": "LocalizationController", "baseLocale": "locales/base.json",
                 "locales": ["locales/en.json", "locales/de.json"]}]},
            {"template": "templates/prompts/popups.json"},
            {"name": "Events", "components": [{"type": "EventManager"}, {"type": "KeyRecorder"}]}]})"),
                                  "test-screen.json");
        ui = std::make_unique<UiSystem>(*screen, tp.keyboard);
        ui->SetScreenSize({390, 844});
        loop = std::make_unique<FrameLoop>(*screen, tp.dispatcher, tp.preferences);
        loop->AddStage(*ui);
        loop->RunFrame();
    }
    ~PopupsApp() {
        screen.reset();
        SessionCounter::ResetClassState();
        ColorThemeController::ResetInstance();
        LocalizationController::ResetInstance();
    }

    Element& At(std::string_view path) const {
        Element* e = screen->FindByPath(path);
        if (!e) throw std::runtime_error("no element at " + std::string(path));
        return *e;
    }
    // Taps the middle of an element as the last layout placed it, and runs a frame.
    void Tap(std::string_view path) {
        QueueTapOn(*ui, At(path));
        loop->RunFrame();
    }
    const std::vector<std::string>& Delivered() const {
        return At("/Events").GetComponent<KeyRecorder>()->keys;
    }

    TestPlatform tp;
    std::unique_ptr<Screen> screen;
    std::unique_ptr<UiSystem> ui;
    std::unique_ptr<FrameLoop> loop;
    bool loaded = false;
};

}  // namespace tally::test
