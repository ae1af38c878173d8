// The desktop app: a phone-shaped window showing the main screen, frames on demand (at most
// at the display's target frame rate), the preference store saved at exit.
#include <unistd.h>

#include <QGuiApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>

#include "app/App.h"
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

}  // namespace

int main(int argc, char** argv) {
    if (!tally::DisplayAvailable()) {
        std::fputs(tally::NoDisplayMessage().c_str(), stderr);
        return tally::kNoDisplayExitCode;
    }
    tally::ExitCleanlyOnMissingPlatform();
    QGuiApplication qapp(argc, argv);
    tally::RestoreQtMessages();
    QCoreApplication::setApplicationName(QStringLiteral("tally"));

    tally::AppOptions options;
    options.systemNetwork = true;
    options.useKeychain = true;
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
