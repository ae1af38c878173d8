/*
 * Builds a panel screen for one test and gives it handles to drive and inspect it. Load does the
 * work after construction: theme and locale controllers, then the JSON tree, then the UI and the
 * frame loop over that same screen, then two frames. A test next calls Tap or Frame and reads the
 * outcome from the button panels, the recorded server calls or the log. The singletons are reset
 * on both sides of a test, so their state does not pass between tests.
 */
#pragma once
// A screen with the real panel assets: the main grid on a recording server, the settings with
// the layout editor's two screens, a theme and a locale, driven frame by frame with taps
// through the toolkit's hit testing.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appearance/AppearanceComponents.h"
#include "appearance/ColorThemeController.h"
#include "engine/Fields.h"
#include "engine/FrameLoop.h"
#include "languages/LanguagesComponents.h"
#include "languages/LocalizationController.h"
#include "link/IServerCommunication.h"
#include "link/LinkComponents.h"
#include "panel/ButtonsPanel.h"
#include "panel/CommandButton.h"
#include "panel/CustomizeButtonsScreen.h"
#include "panel/PanelComponents.h"
#include "support/TestPlatform.h"
#include "support/UiDriving.h"
#include "ui/UiSystem.h"

namespace tally::test {

// Stands where the OBS session stands: stats set by the test, commands recorded.
class RecordingServer : public Component, public IServerCommunication {
    TALLY_COMPONENT(RecordingServer)
public:
    struct Sent {
        OBSServerCommands command;
        std::optional<std::string> payload;
        friend bool operator==(const Sent&, const Sent&) = default;
    };
    OBSStats Stats() const override { return stats; }
    // Passes the number on to the enum overload, so both ways of calling end up in `sent` in one
    // form. The cast does not check the range.
    void SendCommand(int32_t command, const std::optional<std::string>& payload) override {
        SendCommand(static_cast<OBSServerCommands>(command), payload);
    }
    void SendCommand(OBSServerCommands command,
                     const std::optional<std::string>& payload) override {
        sent.push_back({command, payload});
    }
    void SetSceneItemRender(const std::string& scene, const std::string& source,
                            bool render) override {
        // One line per call in call order, such as "Live/Cam on" for scene Live, source Cam and
        // render true.
        rendered.push_back(scene + "/" + source + (render ? " on" : " off"));
    }
    void RequestSceneItems(const std::string& scene) override { askedItems.push_back(scene); }

    OBSStats stats;
    std::vector<Sent> sent;
    std::vector<std::string> rendered;    // SetSceneItemRender calls
    std::vector<std::string> askedItems;  // RequestSceneItems calls
};

// Nine distinct role colors, so a test can tell which role painted a graphic.
inline Color RoleColor(ColorId id) {
    // Id 0 gives {0.1, 0.9, 0.05, 1} and id 8 gives {0.9, 0.1, 0.45, 1}; red rises by 0.1 per id,
    // which keeps the nine apart.
    float v = (static_cast<float>(id) + 1) / 10.f;
    return {v, 1 - v, v / 2, 1};
}

// The color stored under names[i] is the one for ColorId i, so the list has to keep the enum's
// order, or a test would blame the wrong role for a painted graphic.
inline std::shared_ptr<const ColorTheme> TestTheme(Log& log) {
    const char* names[] = {"windowBackColor", "fontColor",      "itemBackColor",
                           "iconColor",       "selectionColor", "hoverColor",
                           "disabledColor",   "warningColor",   "selectionFontColor"};
    boost::json::object o;
    o["themeName"] = "test";
    for (int i = 0; i < 9; ++i) {
        Color c = RoleColor(static_cast<ColorId>(i));
        o[names[i]] = boost::json::array{c.r, c.g, c.b, c.a};
    }
    return ColorTheme::FromJson(o, "test-theme", log);
}

class PanelFixture : public ::testing::Test {
protected:
    PanelFixture() {
        ColorThemeController::ResetInstance();
        LocalizationController::ResetInstance();
        // Loading finds component types by the names in the JSON, so registration has to be done
        // before Load. RecordingServer is a test type and is added by hand because kScreen names
        // it.
        RegisterUiComponents(tp.registry);
        RegisterAppearanceComponents(tp.registry);
        RegisterLanguagesComponents(tp.registry);
        RegisterLinkComponents(tp.registry);
        RegisterPanelComponents(tp.registry);
        tp.registry.Register<RecordingServer>();
    }
    ~PanelFixture() override {
        // The controllers live on the screen, so it goes first; the resets then leave no instance
        // for the next test.
        screen.reset();
        ColorThemeController::ResetInstance();
        LocalizationController::ResetInstance();
    }

    // The main screen as the app composes it: the grid template over a session-like server,
    // and the settings with the two editor templates.
    static constexpr const char* kScreen = R"({"roots": [
        {"name": "Main", "children": [
            {"name": "ServerCommunication", "components": [{"type": "RecordingServer"}]},
            {"template": "templates/panel/grid.json",
             "rect": {"anchors": [0, 0, 1, 1], "insets": [16, 16, 16, 200]}}
        ]},
        {"name": "Settings", "active": false, "children": [
            {"template": "templates/panel/customize.json"},
            {"template": "templates/panel/select.json"},
            {"template": "templates/panel/source-pick.json"}
        ]}
    ]})";

    // Has to run before the helpers that use the screen, the UI or the loop. A json of the test's
    // own must keep the paths that the helpers it calls look up. If it fails to load, the
    // assertion returns from here with ui and loop not yet made.
    void Load(std::string_view json = kScreen) {
        screen = tp.MakeScreen();
        // The controllers come first, as on the real screen, so buttons are themed at creation.
        Element& controllers = screen->AddRoot("Controllers");
        auto& themes = controllers.AddComponent<ColorThemeController>();
        themes.SetThemes({TestTheme(tp.log)});
        auto& locales = controllers.AddComponent<LocalizationController>();
        // The base list holds keys and the English list texts, paired by position: item 5,
        // counting from 0, is "layout.hint" in one and "Tap a cell" in the other. Both have 16
        // items, and a new key needs its text at the same place.
        boost::json::value base = boost::json::parse(
            R"({"localeName": "base", "items": ["lang.name", "button.start.streaming", "button.start.recording",
                                                "layout.title", "layout.pick", "layout.hint",
                                                "button.pause.recording", "button.replay.buffer",
                                                "button.replay.save", "button.source", "button.studio",
                                                "button.transition", "button.vcam",
                                                "layout.pick.scene", "layout.pick.source", "layout.pick.none"]})");
        boost::json::value en = boost::json::parse(
            R"({"localeName": "en", "items": ["English", "Start streaming", "Start recording",
                                              "Customize buttons", "Choose a button", "Tap a cell",
                                              "Pause", "Replay buffer", "Save replay", "Source",
                                              "Studio mode", "Transition", "Virtual camera",
                                              "Pick a scene", "Pick a source", "Connect to OBS"]})");
        auto baseLocale = Localization::FromJson(base, "base", nullptr, tp.log);
        locales.SetBaseLocalization(baseLocale);
        locales.SetLocalizations({Localization::FromJson(en, "en", baseLocale.get(), tp.log)});
        // This root was added by hand, so it is started by hand, before the tree that depends on
        // it is loaded.
        screen->StartElement(controllers);
        ASSERT_TRUE(screen->LoadJson(boost::json::parse(json), "test-screen"));
        ui = std::make_unique<UiSystem>(*screen, tp.keyboard);
        ui->SetScreenSize({390, 844});
        loop = std::make_unique<FrameLoop>(*screen, tp.dispatcher, tp.preferences);
        loop->AddStage(*ui);
        // Grid sizing reads the rectangle the previous frame laid out: from the second frame
        // on the cells have their size.
        Frame(2);
    }

    // The clock moves before each frame, so a frame sees 1/60 s gone by; Frame(60) is about one
    // second.
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            tp.clock.Advance(1.0 / 60);
            loop->RunFrame();
        }
    }

    // A tap at the centre of `e` as the window reports it (y down), then the frame that
    // delivers it.
    void Tap(Element& e) {
        QueueTapOn(*ui, e);
        Frame();
    }

    Element& At(std::string_view path) {
        Element* e = screen->FindByPath(path);
        EXPECT_NE(e, nullptr) << path;
        return *e;
    }
    ButtonsPanel& MainPanel() { return *At("/Main/ButtonsPanel").GetComponent<ButtonsPanel>(); }
    ButtonsPanel& CustomizePanel() {
        return *At("/Settings/Customize/Grid").GetComponent<ButtonsPanel>();
    }
    ButtonsPanel& SelectPanel() {
        return *At("/Settings/SelectButton/Grid").GetComponent<ButtonsPanel>();
    }
    RecordingServer& Server() {
        return *At("/Main/ServerCommunication").GetComponent<RecordingServer>();
    }

    // One entry per slot, so an index in the result is the slot number. A slot without a button
    // gives {Empty, -999} instead of being skipped, which would shift the later ones.
    static std::vector<ButtonInfo> Infos(const ButtonsPanel& panel) {
        std::vector<ButtonInfo> out;
        for (std::size_t i = 0; i < panel.buttons.size(); ++i) {
            CommandButton* b = panel.GetButton(static_cast<int32_t>(i));
            out.push_back(b ? b->GetInfo() : ButtonInfo{ButtonAction::Empty, -999});
        }
        return out;
    }
    static std::vector<ButtonInfo> DefaultSlots() {
        using A = ButtonAction;
        // The second number counts within its action, not across slots: slots 2 to 5 are Mic 0,
        // Desktop 0, Mic 1, Desktop 1, and slots 6 to 11 are Scene 0 to 5.
        return {{A::Stream, 0}, {A::Record, 0},  {A::Mic, 0},   {A::Desktop, 0},
                {A::Mic, 1},    {A::Desktop, 1}, {A::Scene, 0}, {A::Scene, 1},
                {A::Scene, 2},  {A::Scene, 3},   {A::Scene, 4}, {A::Scene, 5}};
    }
    int Warnings() const { return static_cast<int>(tp.sink.Texts(LogLevel::Warning).size()); }

    // Declared first so that it is destroyed last: the screen, the UI and the loop are built on
    // parts of it.
    TestPlatform tp;
    std::unique_ptr<Screen> screen;
    std::unique_ptr<UiSystem> ui;
    std::unique_ptr<FrameLoop> loop;
};

}  // namespace tally::test
