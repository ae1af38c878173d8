/*
 * Builds a screen from JSON and runs it frame by frame without a window or a real clock. Load
 * creates the screen, the UiSystem and the frame loop in that order, and the other helpers need it
 * to have run. Taps and typing are queued in the UiSystem and take effect when a frame runs, after
 * which a test reads texts, colours and visibility by element path. PumpUntil repeats frames while
 * moving the fake clock, for results that take more than one.
 */
#pragma once
// A small main screen (theme controller, OBS session, status strip, connect and error
// dialogs, settings) driven through the real toolkit: taps go through UiSystem's hit testing.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <chrono>
#include <functional>
#include <thread>

#include "appearance/AppearanceComponents.h"
#include "appearance/ColorThemeController.h"
#include "link/FakeWsClient.h"
#include "link/LinkComponents.h"
#include "link/ServerCommunication.h"
#include "screens/ScreensComponents.h"
#include "support/Polling.h"
#include "support/TestPlatform.h"
#include "support/UiDriving.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/InputField.h"
#include "ui/Text.h"
#include "ui/UiSystem.h"

namespace tally::test {

// Components find each other by path, so renaming or moving an element means changing the
// references to it as well. "/Main" starts at the root, "." is the element itself and ".." its
// parent, which is how a button reaches the popup component on its dialog. Connect starts
// inactive, so it is not shown until something opens it.
inline const char* kScreensTestScreen = R"({"roots": [
  {"name": "Themes", "components": [{"type": "ColorThemeController", "themes": [
    {"themeName": "light", "windowBackColor": "#f2f2f7", "itemBackColor": "#ffffff", "fontColor": "#1c1c1e",
     "iconColor": "#1c1c1e", "selectionColor": "#0a84ff", "hoverColor": "#e5e5ea", "disabledColor": "#6c6c70",
     "warningColor": "#d70015", "selectionFontColor": "#ffffff"},
    {"themeName": "dark", "windowBackColor": "#000000", "itemBackColor": "#1c1c1e", "fontColor": "#ffffff",
     "iconColor": "#ffffff", "selectionColor": "#30d158", "hoverColor": "#2c2c2e", "disabledColor": "#98989f",
     "warningColor": "#ff453a", "selectionFontColor": "#000000"}]}]},
  {"name": "Main", "components": [{"type": "ServerCommunication", "useLocalhost": false},
                                  {"type": "MainUI", "connectPopup": "/Main/Connect"}], "children": [
    {"name": "Status", "rect": {"anchors": [0, 0.8, 1, 1]},
     "components": [{"type": "StatusPanel", "serverCommunication": "/Main",
        "connectionIndicator": "Conn", "connectionStatus": "ConnText", "streamIndicator": "Live",
        "streamTime": "LiveText", "recordIndicator": "Rec", "recordTime": "RecText", "statsText": "Stats"}],
     "children": [
       {"name": "Conn", "components": [{"type": "Image", "color": [0.5, 0.5, 0.5, 1]}]},
       {"name": "Dot", "components": [{"type": "Image"}, {"type": "ConnectionIndicator",
                                       "serverCommunication": "/Main", "image": "."}]},
       {"name": "ConnText", "components": [{"type": "Text", "text": "-"}]},
       {"name": "Live", "components": [{"type": "Image"}]},
       {"name": "LiveText", "components": [{"type": "Text"}]},
       {"name": "Rec", "components": [{"type": "Image"}]},
       {"name": "RecText", "components": [{"type": "Text"}]},
       {"name": "Stats", "components": [{"type": "Text"}]}]},
    {"name": "Connect", "active": false, "components": [{"type": "Image", "color": [0, 0, 0, 0.5]}], "children": [
      {"name": "Dialog", "rect": {"anchors": [0.1, 0.3, 0.9, 0.7]},
       "components": [{"type": "Image"}, {"type": "ConnectPopup", "communication": "/Main",
                       "ipField": "Ip", "portField": "Port"}],
       "children": [
         {"name": "Ip", "rect": {"anchors": [0, 0.7, 1, 0.9]},
          "components": [{"type": "Image"}, {"type": "InputField", "textComponent": "Value"}],
          "children": [{"name": "Value", "components": [{"type": "Text"}]}]},
         {"name": "Port", "rect": {"anchors": [0, 0.4, 1, 0.6]},
          "components": [{"type": "Image"}, {"type": "InputField", "textComponent": "Value"}],
          "children": [{"name": "Value", "components": [{"type": "Text"}]}]},
         {"name": "ConnectButton", "rect": {"anchors": [0, 0, 1, 0.2]},
          "components": [{"type": "Image"}, {"type": "Button", "targetGraphic": ".",
            "onClick": [{"target": "..", "call": "ConnectPopup.OnConnectClick"}]}]}]}]},
    {"name": "Error", "children": [
      {"name": "Dialog", "rect": {"anchors": [0.1, 0.4, 0.9, 0.6]},
       "components": [{"type": "Image"}, {"type": "ErrorPopup", "communication": "/Main", "title": "Title"}],
       "children": [
         {"name": "Title", "components": [{"type": "Text", "text": "Could not connect"}]},
         {"name": "Close", "rect": {"anchors": [0.8, 0.8, 1, 1]},
          "components": [{"type": "Image"}, {"type": "Button", "targetGraphic": ".",
            "onClick": [{"target": "..", "call": "ErrorPopup.Hide"}]}]}]}]}]}]})";

struct ScreensFixture : ::testing::Test {
    // The theme controller is a single shared instance, so one left by an earlier test is dropped
    // first. The component types must be registered before Load, because the JSON names them by
    // type.
    ScreensFixture() {
        ColorThemeController::ResetInstance();
        RegisterUiComponents(tp.registry);
        RegisterLinkComponents(tp.registry);
        RegisterAppearanceComponents(tp.registry);
        RegisterScreensComponents(tp.registry);
    }
    // The screen goes first, while the platform it was made from still exists, and then the shared
    // theme controller is cleared for the next test.
    ~ScreensFixture() override {
        screen.reset();
        ColorThemeController::ResetInstance();
    }

    // Takes other JSON for tests that need a different screen. Such a screen may lack "/Main" or
    // its ServerCommunication, and session is then null.
    void Load(const char* json = kScreensTestScreen) {
        screen = tp.MakeScreen();
        ui = std::make_unique<UiSystem>(*screen, tp.keyboard);
        ui->SetScreenSize({390, 844});
        loop = std::make_unique<FrameLoop>(*screen, tp.dispatcher, tp.preferences);
        loop->AddStage(*ui);
        ASSERT_TRUE(screen->LoadJson(boost::json::parse(json), "screens-test.json"));
        Element* main = screen->FindByPath("/Main");
        session = main ? main->GetComponent<ServerCommunication>() : nullptr;
    }
    // Call it after Load, which sets session, and before anything connects. The session owns each
    // client through the returned pointer; fakes keeps plain pointers in order of creation, valid
    // only as long as the session keeps the client.
    void UseFakeClients() {
        session->SetClientFactory([this](const std::string& url) {
            auto fake = std::make_unique<FakeWsClient>(tp.dispatcher, url);
            fakes.push_back(fake.get());
            return fake;
        });
    }

    // A wrong path throws with the path in the message, so a mistyped name fails the test instead
    // of dereferencing null.
    Element& At(const std::string& path) {
        Element* e = screen->FindByPath(path);
        if (!e) throw std::runtime_error("no element " + path);
        return *e;
    }
    std::string TextAt(const std::string& path) { return At(path).GetComponent<Text>()->GetText(); }
    Color ColorAt(const std::string& path) { return At(path).GetComponent<Image>()->GetColor(); }
    // False also when only a parent is inactive: "/Main/Connect/Dialog" is hidden as long as
    // Connect is. A path that does not exist throws rather than counting as hidden.
    bool Shown(const std::string& path) { return At(path).ActiveInHierarchy(); }
    InputField& Field(const std::string& path) { return *At(path).GetComponent<InputField>(); }

    // A tap on the middle of the element, through hit testing, delivered at the next frame.
    void Tap(const std::string& path) {
        QueueTapOn(*ui, At(path));
        Frame();
    }
    // Focuses a field with a tap, replaces its text by typing, and ends the edit.
    void TypeInto(const std::string& path, const std::string& text) {
        Tap(path);
        InputField& field = Field(path);
        ASSERT_TRUE(field.IsFocused()) << path;
        // Deletes one character per frame, so "4444" takes four rounds. The guard stops the loop
        // if the field never becomes empty.
        for (int guard = 0; !field.GetText().empty() && guard < 1000; ++guard) {
            ui->QueueKey(Key::Backspace, true);
            ui->QueueKey(Key::Backspace, false);
            Frame();
        }
        ui->QueueText(text);
        ui->QueueKey(Key::Enter, true);
        ui->QueueKey(Key::Enter, false);
        Frame();
    }
    // Leaves the fake clock where it is; time passes for the app only in PumpUntil or when a test
    // advances the clock itself.
    void Frame() { loop->RunFrame(); }
    // Each round moves the fake clock by 0.01 s and then runs a frame, so a hundred rounds are one
    // second to the app however long they really take. It returns a result for the caller to
    // assert on.
    bool PumpUntil(const std::function<bool()>& done, double seconds = 5.0) {
        return RunUntil(
            done,
            [this] {
                tp.clock.Advance(0.01);
                Frame();
            },
            seconds, std::chrono::milliseconds(1));
    }

    // Declared first and so destroyed last, because the screen, the UiSystem and the loop are
    // built on its registry, keyboard, dispatcher and preferences.
    TestPlatform tp;
    std::unique_ptr<Screen> screen;
    std::unique_ptr<UiSystem> ui;
    std::unique_ptr<FrameLoop> loop;
    // Owned by the screen's element, so it is valid only while that screen exists; null before
    // Load.
    ServerCommunication* session = nullptr;
    std::vector<FakeWsClient*> fakes;
};

}  // namespace tally::test
