#pragma once
// One QGuiApplication for the whole test binary, on the offscreen platform (no display).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <string>

#include "app/App.h"
#include "events/SessionCounter.h"
#include "platform/Log.h"

namespace tally::test {

// Created at first use, deleted after the last test (so Qt's caches are released).
class QtAppEnvironment : public ::testing::Environment {
public:
    void TearDown() override { app.reset(); }
    std::unique_ptr<QGuiApplication> app;
};

inline QGuiApplication& QtApp() {
    static int argc = 1;
    static char name[] = "tally_app_tests";
    static char* argv[] = {name, nullptr};
    static QtAppEnvironment* environment = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* env = new QtAppEnvironment;
        env->app = std::make_unique<QGuiApplication>(argc, argv);
        ::testing::AddGlobalTestEnvironment(env);  // gtest owns it
        return env;
    }();
    return *environment->app;
}

// The real app on the offscreen platform, with a fresh preference folder and a clock that
// moves only when told.
struct OffscreenApp {
    explicit OffscreenApp(double scale = 1) {
        QtApp();
        // Each app is a new run: the session count of an app before it does not carry over.
        SessionCounter::ResetClassState();
        AppOptions options;
        options.prefsDir = prefs.path().toStdString();
        options.scale = scale;
        options.clock = &clock;
        options.logSink = &sink;
        app = std::make_unique<App>(options);
    }
    void Frames(int n, double seconds = 1.0 / 60) {
        for (int i = 0; i < n; ++i) {
            clock.Advance(seconds);
            app->RunFrame();
        }
    }
    QTemporaryDir prefs;
    MemoryLogSink sink{false};
    FakeClock clock;
    std::unique_ptr<App> app;
};

// Runs a shell command; returns its exit status and fills `output` with stdout and stderr.
inline int RunCommand(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tally::test
