// The desktop app: a phone-shaped window showing the main screen, frames at the display's
// target frame rate, the preference store saved at exit.
#include <QGuiApplication>
#include <QTimer>
#include <csignal>
#include <cstdio>

#include "app/App.h"
#include "app/NoDisplay.h"
#include "platform/qt/PhoneWindow.h"

namespace {

// Ctrl+C or a polite kill ends the loop like closing the window, so the store is saved.
volatile std::sig_atomic_t gStopRequested = 0;
void RequestStop(int) {
    gStopRequested = 1;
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
    app.Ui().onPainted = [&] { window.Present(&app.Frame()); };
    app.Ui().onKeyboardRequest = [&window](bool show) { window.SetTextInputActive(show); };

    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    auto setRate = [&timer](int fps) { timer.setInterval(std::max(1, 1000 / fps)); };
    setRate(app.Display().EffectiveFrameRate());
    app.Display().onFrameRateChanged = setRate;
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    QObject::connect(&timer, &QTimer::timeout, [&app] {
        if (gStopRequested) {
            QCoreApplication::quit();
            return;
        }
        app.RunFrame();
    });

    window.show();
    app.Resize(window.width(), window.height(), window.devicePixelRatio());
    timer.start();
    return qapp.exec();
}
