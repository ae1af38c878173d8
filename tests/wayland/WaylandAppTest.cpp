// The desktop app's window on a Wayland compositor: the real PhoneWindow and App, input
// through Qt's window-system path (as the compositor delivers it), connected to obs-sim.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "ObsSimServer.h"
#include "app/App.h"
#include "engine/Element.h"
#include "platform/Log.h"
#include "platform/qt/PhoneWindow.h"

namespace tally::test {
namespace {

// The platform must be exactly "wayland", and an empty WAYLAND_DISPLAY counts as unset.
bool OnWayland() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return platform && std::string(platform) == "wayland" && display && *display;
}

// QGuiApplication keeps references to argc and argv for its whole life, so they are members
// declared before qapp: built first, destroyed last. The null entry ends argv as Qt expects.
struct WaylandApp {
    WaylandApp() : qapp(argc, argv) {}
    int argc = 1;
    char name[16] = "tally_wayland";
    char* argv[2] = {name, nullptr};
    QGuiApplication qapp;
};

TEST(WaylandAppTest, TheWindowTakesATapOnConnectAndShowsTheConnectedScreen) {
    if (!OnWayland())
        GTEST_SKIP() << "needs QT_QPA_PLATFORM=wayland and a compositor (scripts/wayland-test.sh)";
    WaylandApp qt;
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"));

    obssim::SimOptions simOptions;
    // Port 0 lets the system pick a free port; Port() is read after Start() to write the real
    // number into the preferences.
    simOptions.port = 0;
    obssim::ObsSimServer sim(simOptions);
    sim.Start();
    QTemporaryDir prefs;
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // app is created.
    std::ofstream(prefs.filePath("preferences.json").toStdString())
        << R"({"server.ip":"127.0.0.1","server.port":")" << sim.Port()
        << R"(","info_shown":1,"SessionsCount":1})";

    // Options hold only the sink's address, so it is declared before the app and outlives it.
    MemoryLogSink sink{false};
    AppOptions options;
    options.prefsDir = prefs.path().toStdString();
    options.logSink = &sink;
    App app(options);
    ASSERT_TRUE(app.LoadScreen());
    PhoneWindow window(app.Ui());
    window.onResize = [&app](int w, int h, double dpr) { app.Resize(w, h, dpr); };
    app.Ui().onPainted = [&] { window.Present(&app.Frame()); };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 5000));
    app.Resize(window.width(), window.height(), window.devicePixelRatio());

    // Runs Qt events and app frames by turns on this thread until the condition holds or time runs
    // out. The condition is checked once more at the end, so success in the very last frame still
    // counts.
    auto runUntil = [&](auto done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            app.RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    };
    Element* connect = app.GetScreen().FindByPath("/Connect");
    Element* button = app.GetScreen().FindByPath("/Connect/Dialog/ConnectButton");
    ASSERT_TRUE(connect && button);
    // The button's rectangle is read only after it is active and something has been painted.
    ASSERT_TRUE(runUntil([&] { return button->ActiveInHierarchy() && app.Ui().PaintCount() > 0; }));

    Rect r = button->WorldRect();
    // Element rectangles have y up, window positions y down. On a screen 844 high, a button at y
    // 100 and 50 high has its center at 844 - 125 = 719.
    QPoint center(static_cast<int>(r.x + r.width / 2),
                  static_cast<int>(app.Ui().ScreenSize().y - (r.y + r.height / 2)));
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, center);
    EXPECT_TRUE(runUntil([&] { return !connect->ActiveInHierarchy(); }))
        << "the connect dialog is still shown after the tap";
    EXPECT_EQ(sim.ClientCount(), 1);
    // The first polls come back and paint.
    runUntil([] { return false; }, std::chrono::milliseconds(800));

    // The compositor's own picture of the screen, when the run asks for one.
    if (const char* dir = std::getenv("TALLY_WAYLAND_PICTURE_DIR")) {
        // The screenshot tool writes into its working directory, hence the cd; if that fails, &&
        // carries the failure into the checked status.
        std::string command = std::string("cd '") + dir + "' && weston-screenshooter";
        EXPECT_EQ(std::system(command.c_str()), 0);
        app.SaveFrame(std::filesystem::path(dir) / "app-frame.png");
    }
}

}  // namespace
}  // namespace tally::test
