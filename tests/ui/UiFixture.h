#pragma once
// A screen with the toolkit's components, a UI system and a frame loop on the fake platform,
// painting into a painter that records what it was asked to draw. Tests feed input through
// the UI system and run frames, as the window does.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <string>
#include <vector>

#include "support/TestPlatform.h"
#include "ui/Button.h"
#include "ui/Graphic.h"
#include "ui/InputField.h"
#include "ui/Painter.h"
#include "ui/Text.h"
#include "ui/Toggle.h"
#include "ui/UiSystem.h"

namespace tally::test {

class RecordingPainter : public Painter {
public:
    struct Call {
        std::string what;  // "rect", "rounded", "text", "icon", "clip"
        PaintRect rect;
        Color color;
        std::string text;
    };
    void Begin(Color) override { calls.clear(); }
    void FillRect(const PaintRect& r, Color c) override { calls.push_back({"rect", r, c, ""}); }
    void FillRoundedRect(const PaintRect& r, float, Color c) override {
        calls.push_back({"rounded", r, c, ""});
    }
    void DrawText(const PaintRect& r, std::string_view t, const TextStyle&, Color c) override {
        calls.push_back({"text", r, c, std::string(t)});
    }
    void DrawIcon(const PaintRect& r, uint32_t, float, Color c) override {
        calls.push_back({"icon", r, c, ""});
    }
    void PushClip(const PaintRect&) override {}
    void PopClip() override {}
    // Eight units per code unit, one line of fontSize.
    Vec2 MeasureText(std::string_view t, const TextStyle& s, float) override {
        return {8.f * static_cast<float>(t.size()), s.fontSize};
    }
    const Call* FindText(std::string_view text) const {
        for (const auto& c : calls)
            if (c.what == "text" && c.text == text) return &c;
        return nullptr;
    }
    std::vector<Call> calls;
};

class UiTest : public ::testing::Test {
protected:
    UiTest() {
        RegisterUiComponents(platform.registry);
        ui.SetPainter(&painter);
        loop.AddStage(ui);
    }

    // The screen goes first, while the tests' own members (event handlers' targets) live:
    // its last hooks may raise events (a focused field ends its edit).
    void TearDown() override { screen.reset(); }

    // Loads a screen from JSON text (a single root element or {"roots": [...]}).
    void Load(const std::string& json) {
        ASSERT_TRUE(screen->LoadJson(boost::json::parse(json), "test.json"));
        ASSERT_EQ(platform.sink.Count(LogLevel::Warning, ""), 0)
            << platform.sink.Texts(LogLevel::Warning).front();
    }
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) loop.RunFrame();
    }
    void Tap(float x, float y) {
        ui.QueueTap({x, y});
        Frame();
    }
    Element& At(const std::string& path) {
        Element* e = screen->FindByPath(path);
        if (!e) throw std::runtime_error("no element " + path);
        return *e;
    }
    template <typename T>
    T& Get(const std::string& path) {
        T* t = At(path).GetComponent<T>();
        if (!t) throw std::runtime_error("no component on " + path);
        return *t;
    }

    TestPlatform platform;
    std::unique_ptr<Screen> screen = platform.MakeScreen();
    UiSystem ui{*screen, platform.keyboard};
    FrameLoop loop{*screen, platform.dispatcher, platform.preferences};
    RecordingPainter painter;
};

}  // namespace tally::test
