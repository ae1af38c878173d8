/*
 * Decides from environment variables whether a window can open, and builds the text shown when it
 * cannot. Variables that are set may still name an unreachable display, so a temporary Qt message
 * handler covers that second case while QGuiApplication starts. Install and restore belong on
 * either side of its construction.
 */
#include "app/NoDisplay.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

#include "app/InstallPaths.h"

namespace tally {

namespace {

// A variable set to an empty string counts as unset.
bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// The handler that was active before ours: it receives the non-fatal messages and is put back by
// RestoreQtMessages().
QtMessageHandler gPrevious = nullptr;

void FatalToMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // The text is not examined, so any fatal message ends here while this handler is installed.
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n%s", message.toLocal8Bit().constData(),
                     NoDisplayMessage().c_str());
        std::fflush(stderr);
        // Qt aborts once a fatal handler returns, so the process must end here; _Exit skips
        // destructors and atexit handlers, and need not flush streams, hence the fflush before it.
        std::_Exit(kNoDisplayExitCode);
    }
    if (gPrevious) gPrevious(type, context, message);
}

}  // namespace

bool DisplayAvailable() {
#if defined(__linux__) && !defined(__ANDROID__)
    return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY") || EnvSet("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

std::string NoDisplayMessage() {
    // The suggested commands carry the binary's full path when it is known, so they can be pasted
    // from any folder.
    auto dir = ExecutableDir();
    std::string app = dir.empty() ? std::string("tally") : (dir / "tally").string();
    return "tally: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set or "
           "cannot be reached, and QT_QPA_PLATFORM is not set).\n"
           "To get a picture of the main screen instead, run:\n"
           "  QT_QPA_PLATFORM=offscreen " +
           app +
           " --screenshot main.png\n"
           "or run the app on a virtual display:\n"
           "  xvfb-run -s '-screen 0 1280x1024x24' " +
           app + "\n";
}

void ExitCleanlyOnMissingPlatform() {
    gPrevious = qInstallMessageHandler(FatalToMessage);
}

void RestoreQtMessages() {
    qInstallMessageHandler(gPrevious);
}

}  // namespace tally
