// The desktop app: a phone-shaped window showing the main screen, frames on demand (at most
// at the display's target frame rate), the preference store saved at exit.
#include <unistd.h>

#include <QGuiApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/CommandLine.h"
#include "app/FrameDriver.h"
#include "app/NoDisplay.h"
#include "platform/qt/PhoneWindow.h"

namespace {

// Ctrl+C or a polite kill ends the loop like closing the window, so the store is saved.
int gStopPipe[2] = {-1, -1};
void RequestStop(int) {
    char byte = 1;
    [[maybe_unused]] auto written = ::write(gStopPipe[1], &byte, 1);
}

// Renders the main screen as a first start shows it, without a window.
int Screenshot(int argc, char** argv, const std::string& file) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication qapp(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tally"));
    tally::App app;
    if (!app.LoadScreen()) return 1;
    for (int i = 0; i < 3; ++i) app.RunFrame();
    if (!app.SaveFrame(file)) {
        std::fprintf(stderr, "tally: cannot write %s\n", file.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    auto line = tally::CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.action) {
        case tally::CommandLine::Action::Help:
            std::fputs(tally::CommandLine::Usage().c_str(), stdout);
            return 0;
        case tally::CommandLine::Action::Version:
            std::fputs(tally::CommandLine::Version().c_str(), stdout);
            return 0;
        case tally::CommandLine::Action::Error:
            std::fprintf(stderr, "tally: %s\n%s", line.error.c_str(),
                         tally::CommandLine::Usage().c_str());
            return 64;
        case tally::CommandLine::Action::Screenshot:
            return Screenshot(argc, argv, line.screenshotFile);
        case tally::CommandLine::Action::Run:
            break;
    }
    if (!tally::DisplayAvailable()) {
        std::fputs(tally::NoDisplayMessage().c_str(), stderr);
        return tally::kNoDisplayExitCode;
    }
    tally::ExitCleanlyOnMissingPlatform();
    // A paint is presented in the same wake-up as the frame that drew it. Qt's default is to
    // present 5 ms later (to gather updates; frames here are already paced), which wakes the
    // app once more for every paint.
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    // On X11 a paint reaches the X server in the request stream rather than through shared
    // memory: with shared memory, Qt makes a round trip to the X server before each paint of an
    // area it presented before (the stats line, every poll), which wakes its X thread too. The
    // app's paints are mostly such small areas. Qt reads the setting as it connects to the X
    // server; it is taken back then, so a program the app starts (a browser) keeps its own.
    const bool noSharedMemory = !qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    if (noSharedMemory) qputenv("QT_XCB_NO_MITSHM", "1");
    QGuiApplication qapp(argc, argv);
    if (noSharedMemory) qunsetenv("QT_XCB_NO_MITSHM");
    tally::RestoreQtMessages();
    QCoreApplication::setApplicationName(QStringLiteral("tally"));

    tally::AppOptions options;
    options.systemNetwork = true;
    options.useKeychain = true;
    options.launchLink = line.link;
    tally::App app(options);
    if (!app.LoadScreen()) return 1;

    tally::PhoneWindow window(app.Ui());
    window.onResize = [&app](int w, int h, double dpr) { app.Resize(w, h, dpr); };
    app.Ui().onPainted = [&] {
        std::vector<QRect> areas;
        for (const tally::PaintRect& a : app.Ui().LastPaintedAreas())
            areas.push_back(QRectF(a.x, a.y, a.width, a.height).toAlignedRect());
        window.Present(&app.Frame(), areas);
    };
    app.Ui().onKeyboardRequest = [&window](bool show) { window.SetTextInputActive(show); };

    // Frames on demand, at most at the display's target rate.
    tally::FrameDriver frames(app);
    app.Display().onFrameRateChanged = [&frames](int fps) { frames.SetFrameRate(fps); };
    // Ctrl+C or a polite kill: the handler writes to a pipe the event loop watches.
    if (::pipe(gStopPipe) == 0) {
        std::signal(SIGINT, RequestStop);
        std::signal(SIGTERM, RequestStop);
    }
    QSocketNotifier stopNotifier(gStopPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, [] { QCoreApplication::quit(); });

    // The first frame runs before the window shows: every component has started (the connect
    // dialog holds the saved address) before the first tap can arrive.
    app.Resize(window.width(), window.height(), window.devicePixelRatio());
    app.RunFrame();
    window.show();
    app.Resize(window.width(), window.height(), window.devicePixelRatio());
    frames.Start();
    return qapp.exec();
}
