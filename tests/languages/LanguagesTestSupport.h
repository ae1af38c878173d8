#pragma once
// A screen on fake platform services with helpers to build a localization controller in code,
// a small fake culture for upper-casing, and frames with key presses.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <memory>
#include <string>
#include <vector>

#include "languages/LanguagesComponents.h"
#include "languages/LocalizationController.h"
#include "support/TestPlatform.h"
#include "support/UiDriving.h"
#include "ui/UiSystem.h"

namespace tally::test {

// Upper-cases ASCII plus the few letters these tests use, by the rules of one language:
// Turkish maps i to dotted capital I and dotless i to I; German maps sharp s to "SS".
class FakeCulture : public ICulture {
public:
    std::string language = "en";
    std::string SystemLanguage() const override { return language; }
    std::string FormatFixed(double value, int decimals) const override {
        return InvariantCulture().FormatFixed(value, decimals);
    }
    std::string ToUpper(std::string_view text) const override {
        ++upperCalls;
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            auto rest = text.substr(i);
            auto take = [&](std::string_view from, std::string_view to) {
                if (rest.substr(0, from.size()) != from) return false;
                out += to;
                i += from.size() - 1;
                return true;
            };
            if (language == "tr" && (take("i", "\u0130") || take("\u0131", "I"))) continue;
            if (take("\u00df", "SS") || take("\u00e4", "\u00c4") || take("\u00f6", "\u00d6") ||
                take("\u00fc", "\u00dc") || take("\u00e7", "\u00c7") || take("\u015f", "\u015e"))
                continue;
            char c = text[i];
            out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
        return out;
    }
    mutable int upperCalls = 0;
};

inline std::shared_ptr<const Localization> MakeLocale(std::string name, std::string systemLanguage,
                                                      std::vector<std::string> items,
                                                      std::string font = "",
                                                      std::string boldFont = "") {
    auto l = std::make_shared<Localization>();
    l->localeName = std::move(name);
    l->systemLanguage = std::move(systemLanguage);
    l->items = std::move(items);
    l->font = std::move(font);
    l->boldFont = std::move(boldFont);
    return l;
}

class LanguagesTest : public ::testing::Test {
protected:
    LanguagesTest() {
        LocalizationController::ResetInstance();
        RegisterUiComponents(tp.registry);
        RegisterLanguagesComponents(tp.registry);
        loop.AddStage(frameEnd);
    }
    ~LanguagesTest() override {
        screen.reset();
        LocalizationController::ResetInstance();
    }

    // The keys, and three locales: English (en), German (de), French (fr, its list one short).
    std::shared_ptr<const Localization> base =
        MakeLocale("base", "", {"lang.name", "button.start.streaming", "greeting", "two.lines"},
                   "Base Sans", "Base Sans Bold");
    LocalizationController::LocaleList locales{
        MakeLocale("en", "en", {"English", "Start streaming", "Hello", "one<br>two"}),
        MakeLocale("de", "de", {"Deutsch", "Streaming starten", "Hallo", "eins<br>zwei"},
                   "German Serif"),
        MakeLocale("fr", "fr", {"Fran\u00e7ais", "D\u00e9marrer le streaming", "Bonjour"}),
    };

    // A controller on its own root, created (Awake) at once; `before` runs before creation.
    LocalizationController& AddController(
        std::function<void(LocalizationController&)> before = {}) {
        Element& e = screen->AddRoot("Languages");
        auto& c = e.AddComponent<LocalizationController>();
        c.SetBaseLocalization(base);
        c.SetLocalizations(locales);
        if (before) before(c);
        screen->StartElement(e);
        return c;
    }

    void Frame() { loop.RunFrame(); }
    // A fresh screen (a new run of the app) on the same platform services and preferences.
    void Restart() {
        screen = std::make_unique<Screen>(
            EngineContext{platform, tp.dispatcher, tp.assets, tp.registry});
        LocalizationController::ResetInstance();
        loop = FrameLoop{*screen, tp.dispatcher, tp.preferences};
        loop.AddStage(frameEnd);
    }
    void LoadScreen(std::string_view jsonText) {
        ASSERT_TRUE(screen->LoadJson(boost::json::parse(jsonText), "test-screen.json"));
    }
    int Warnings(std::string_view part) const { return tp.sink.Count(LogLevel::Warning, part); }

    TestPlatform tp;
    FakeCulture culture;
    Platform platform{tp.log,     tp.clock, tp.preferences, tp.keyboard,
                      tp.display, tp.urls,  culture,        tp.random};
    std::unique_ptr<Screen> screen =
        std::make_unique<Screen>(EngineContext{platform, tp.dispatcher, tp.assets, tp.registry});
    FrameEnd frameEnd{tp.keyboard};
    FrameLoop loop{*screen, tp.dispatcher, tp.preferences};
};

}  // namespace tally::test
