#pragma once
// What every fuzz target shares: the test fakes for the device, a registry with every
// subsystem's components, and the class-wide state reset between inputs.
#include <boost/json/value.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "appearance/AppearanceComponents.h"
#include "appearance/ColorThemeController.h"
#include "events/EventsComponents.h"
#include "events/SessionCounter.h"
#include "languages/LanguagesComponents.h"
#include "languages/LocalizationController.h"
#include "link/FakeWsClient.h"
#include "link/LinkComponents.h"
#include "link/ServerCommunication.h"
#include "panel/PanelComponents.h"
#include "platform/AnalyticsService.h"
#include "prompts/PromptsComponents.h"
#include "screens/ScreensComponents.h"
#include "support/TestPlatform.h"
#include "ui/Painter.h"
#include "ui/UiSystem.h"

namespace tally::fuzz {

inline void RegisterEverything(ComponentRegistry& registry, IAnalyticsService* analytics) {
    RegisterUiComponents(registry);
    RegisterAppearanceComponents(registry);
    RegisterLanguagesComponents(registry);
    RegisterLinkComponents(registry);
    RegisterScreensComponents(registry);
    RegisterEventsComponents(registry, analytics);
    RegisterPanelComponents(registry);
    RegisterPromptsComponents(registry);
}

// Every OBS session of the tree gets clients that never dial: a fuzzed tap on "Connect" with a
// fuzzed address must not reach the network.
inline void NeverDial(const Element& element, Dispatcher& dispatcher) {
    for (const auto& component : element.Components())
        if (auto* session = dynamic_cast<ServerCommunication*>(component.get()))
            session->SetClientFactory([&dispatcher](const std::string& url) {
                return std::make_unique<test::FakeWsClient>(dispatcher, url);
            });
    for (const auto& child : element.Children()) NeverDial(*child, dispatcher);
}
inline void NeverDial(const Screen& screen, Dispatcher& dispatcher) {
    for (const auto& root : screen.Roots()) NeverDial(*root, dispatcher);
}

inline void ResetClassState() {
    ColorThemeController::ResetInstance();
    LocalizationController::ResetInstance();
    SessionCounter::ResetClassState();
}

inline std::string_view AsText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Splits the input at every NUL byte: one part per message, file or step.
inline std::vector<std::string_view> SplitAtNul(std::string_view text) {
    std::vector<std::string_view> parts;
    for (;;) {
        auto at = text.find('\0');
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// Paints nowhere, so layout and painting run without a window.
class NullPainter : public Painter {
public:
    void FillRect(const PaintRect&, Color) override {}
    void FillRoundedRect(const PaintRect&, float, Color) override {}
    void DrawText(const PaintRect&, std::string_view, const TextStyle&, Color) override {}
    void DrawIcon(const PaintRect&, uint32_t, float, Color) override {}
    void PushClip(const PaintRect&) override {}
    void PopClip() override {}
    Vec2 MeasureText(std::string_view text, const TextStyle& style, float) override {
        return {7.f * static_cast<float>(text.size()), style.fontSize};
    }
};

// A screen with every component registered, drawn by a NullPainter on a phone-sized screen,
// and its frame loop: what the screen and template targets load their input into.
struct ScreenRig {
    ScreenRig() {
        ResetClassState();
        RegisterEverything(tp.registry, &analytics);
        screen = tp.MakeScreen();
        ui = std::make_unique<UiSystem>(*screen, tp.keyboard);
        ui->SetPainter(&painter);
        ui->SetScreenSize({390, 844});
        loop = std::make_unique<FrameLoop>(*screen, tp.dispatcher, tp.preferences);
        loop->AddStage(*ui);
    }
    ~ScreenRig() {
        loop.reset();
        ui.reset();
        screen.reset();
    }
    // Loads a screen; every OBS session in it gets clients that never dial.
    void Load(const boost::json::value& json, std::string_view file = "fuzz.json") {
        screen->LoadJson(json, file);
        NeverDial(*screen, tp.dispatcher);
    }
    // `held` down while `stepped` is pressed and released: a key combination, over three frames.
    void Combination(Key held, Key stepped) {
        tp.keyboard.Press(held);
        tp.keyboard.Press(stepped);
        loop->RunFrame();
        tp.keyboard.Release(stepped);
        loop->RunFrame();
        tp.keyboard.Release(held);
    }

    test::TestPlatform tp;
    RecordingAnalyticsService analytics;
    std::unique_ptr<Screen> screen;
    NullPainter painter;
    std::unique_ptr<UiSystem> ui;
    std::unique_ptr<FrameLoop> loop;
};

// Aborts with a message libFuzzer reports as a crash: a property the target checks failed.
[[noreturn]] inline void Fail(const char* what) {
    __builtin_fprintf(stderr, "fuzz property failed: %s\n", what);
    __builtin_abort();
}

}  // namespace tally::fuzz
