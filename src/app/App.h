#pragma once
// App: the whole app put together, with or without a window. It builds the platform (log,
// clock, preference store, keyboard, display, URL opener, culture, random), the engine and
// the UI system, loads a screen and runs frames that paint into an image. The desktop main()
// shows that image in a PhoneWindow; the screenshot tool and the tests write it to PNG.
// Needs a QGuiApplication (fonts, culture). UI thread only.
#include <QImage>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/AssetLibrary.h"
#include "engine/ComponentRegistry.h"
#include "engine/Dispatcher.h"
#include "engine/FrameLoop.h"
#include "engine/Screen.h"
#include "link/diagnostics/NetworkServices.h"
#include "platform/AnalyticsService.h"
#include "platform/ImageDecoder.h"
#include "platform/NetworkInterfaces.h"
#include "platform/Platform.h"
#include "platform/qt/QtCulture.h"
#include "platform/qt/QtDisplay.h"
#include "platform/qt/QtPainter.h"
#include "platform/qt/QtUrlOpener.h"
#include "ui/UiSystem.h"

namespace tally {

struct AppOptions {
    std::filesystem::path assetDir;  // empty: DefaultAssetDir()
    std::filesystem::path prefsDir;  // empty: DefaultPrefsDir()
    int width = 390;                 // layout units
    int height = 844;
    double scale = 1;             // image pixels per layout unit
    IClock* clock = nullptr;      // null: the app's own steady clock
    ILogSink* logSink = nullptr;  // null: stderr
    // The gateway sweep of the diagnostics screen: the machine's own interfaces (the desktop
    // app), or a stand-in network whose only gateway is 127.0.0.1 (the screenshot tool, tests,
    // and any run with TALLY_LOOPBACK_ONLY=1), so nothing but loopback is ever pinged.
    bool systemNetwork = false;
    // The OBS password in the system keychain (the desktop app); otherwise it lives for the run.
    bool useKeychain = false;
    // An obsws:// link to fill the connect dialog with.
    std::optional<std::string> launchLink;
};

class App {
public:
    static constexpr std::string_view kMainScreen = "screens/main.json";

    explicit App(AppOptions options = {});
    ~App();  // takes the screen down, then saves the preference store
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // $TALLY_ASSETS, else share/tally relative to the executable (see InstallPaths.h).
    static std::filesystem::path DefaultAssetDir();
    // $TALLY_PREFS_DIR, else the app's config location.
    static std::filesystem::path DefaultPrefsDir();
    // Where the analytics file goes: $TALLY_PREFS_DIR, else the app's data location.
    static std::filesystem::path DefaultDataDir();

    // Loads a screen asset (path under the asset folder). False when it cannot be read.
    bool LoadScreen(std::string_view asset = kMainScreen);
    void RunFrame();
    // New layout size and image scale (a window resize, a screen with a new pixel ratio).
    void Resize(int width, int height, double scale);

    // The image of the last paint, `scale` pixels per layout unit.
    const QImage& Frame() const { return frame_; }
    // The painter drawing it (its caching can be switched off to compare pictures).
    QtPainter& PaintBackend() { return painter_; }
    bool SaveFrame(const std::filesystem::path& png) const;

    UiSystem& Ui() { return *ui_; }
    Screen& GetScreen() { return *screen_; }
    FrameLoop& Loop() { return *loop_; }
    Dispatcher& Dispatch() { return dispatcher_; }
    const Platform& GetPlatform() const { return platform_; }
    QtDisplay& Display() { return display_; }
    IPreferences& Preferences() { return *preferences_; }
    KeyboardState& Keyboard() { return keyboard_; }
    Log& GetLog() { return log_; }
    AssetLibrary& Assets() { return assets_; }
    const std::filesystem::path& PrefsFile() const { return prefsFile_; }

private:
    NetworkServices MakeNetworkServices(bool systemNetwork);

    StderrLogSink stderrSink_;
    Log log_;
    SteadyClock steadyClock_;
    IClock* clock_;
    std::filesystem::path prefsFile_;
    std::unique_ptr<IPreferences> preferences_;
    std::unique_ptr<IAnalyticsService> analytics_;
    std::unique_ptr<INetworkInterfaces> networkInterfaces_;
    std::unique_ptr<ISecretStore> secrets_;
    KeyboardState keyboard_;
    QtDisplay display_;
    QtUrlOpener urls_;
    QtCulture culture_;
    SharedRandom random_;
    Platform platform_;
    Dispatcher dispatcher_;
    std::unique_ptr<IImageDecoder> imageDecoder_;  // after the dispatcher it posts to
    AssetLibrary assets_;
    ComponentRegistry registry_;
    std::unique_ptr<Screen> screen_;
    std::unique_ptr<UiSystem> ui_;
    std::unique_ptr<FrameLoop> loop_;
    QImage frame_;
    QtPainter painter_;
};

}  // namespace tally
