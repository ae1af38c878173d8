#pragma once
// A screen on fake platform services with helpers to build theme controllers and themed
// elements in code, and to run frames with key presses.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <memory>
#include <string>
#include <vector>

#include "appearance/AppearanceComponents.h"
#include "appearance/ColorThemeController.h"
#include "support/TestPlatform.h"
#include "support/UiDriving.h"
#include "ui/UiSystem.h"

namespace tally::test {

inline Color RoleColor(int themeNumber, ColorId role) {
    return {themeNumber / 16.f, static_cast<int>(role) / 16.f, 0.25f, 1.f};
}

// A theme whose every color says which theme and role it is: red is the theme's number / 16,
// green the role's number / 16.
inline std::shared_ptr<const ColorTheme> MakeTheme(std::string themeName, int number,
                                                   std::string recordName = "") {
    auto t = std::make_shared<ColorTheme>();
    t->themeName = std::move(themeName);
    t->recordName = recordName.empty() ? t->themeName : std::move(recordName);
    Color ColorTheme::*roles[] = {
        &ColorTheme::windowBackColor, &ColorTheme::fontColor,      &ColorTheme::itemBackColor,
        &ColorTheme::iconColor,       &ColorTheme::selectionColor, &ColorTheme::hoverColor,
        &ColorTheme::disabledColor,   &ColorTheme::warningColor,   &ColorTheme::selectionFontColor};
    for (int role = 0; role < 9; ++role)
        (*t).*roles[role] = RoleColor(number, static_cast<ColorId>(role));
    return t;
}

class AppearanceTest : public ::testing::Test {
protected:
    AppearanceTest() {
        ColorThemeController::ResetInstance();
        RegisterUiComponents(tp.registry);
        RegisterAppearanceComponents(tp.registry);
        loop.AddStage(frameEnd);
    }
    ~AppearanceTest() override {
        screen.reset();
        ColorThemeController::ResetInstance();
    }

    // A controller on its own root, created (Awake) at once.
    ColorThemeController& AddController(ColorThemeController::ThemeList themes,
                                        std::string name = "Themes") {
        Element& e = screen->AddRoot(std::move(name));
        auto& c = e.AddComponent<ColorThemeController>();
        c.SetThemes(std::move(themes));
        screen->StartElement(e);
        return c;
    }

    // Counts OnThemeLoad calls and remembers the names in order.
    void Watch(ColorThemeController& c) {
        c.OnThemeLoad.Add([this](const ColorTheme& t) { loaded.push_back(t.themeName); });
    }

    void Frame() { loop.RunFrame(); }
    // A fresh screen (a new run of the app) on the same platform services and preferences.
    void Restart() {
        screen = tp.MakeScreen();
        ColorThemeController::ResetInstance();
        loop = FrameLoop{*screen, tp.dispatcher, tp.preferences};
        loop.AddStage(frameEnd);
    }

    // Loads a screen from JSON text; fails the test when it cannot.
    void LoadScreen(std::string_view jsonText) {
        ASSERT_TRUE(screen->LoadJson(boost::json::parse(jsonText), "test-screen.json"));
    }

    int Warnings(std::string_view part) const { return tp.sink.Count(LogLevel::Warning, part); }

    TestPlatform tp;
    std::unique_ptr<Screen> screen = tp.MakeScreen();
    FrameEnd frameEnd{tp.keyboard};
    FrameLoop loop{*screen, tp.dispatcher, tp.preferences};
    std::vector<std::string> loaded;
};

}  // namespace tally::test
