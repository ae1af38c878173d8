#include "app/FrameDriver.h"

#include <QAbstractEventDispatcher>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/App.h"

namespace tally {

FrameDriver::FrameDriver(App& app) : app_(&app) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &context_, [this] { Frame(); });
    SetFrameRate(app.Display().EffectiveFrameRate());
    // A reply due within a round trip on a quick link is looked for before the event loop
    // sleeps: it is then handled without a wake-up (see Dispatcher::ExpectSoon).
    if (auto* events = QAbstractEventDispatcher::instance())
        QObject::connect(events, &QAbstractEventDispatcher::aboutToBlock, &context_,
                         [this] { app_->Dispatch().LookBeforeSleeping(); });
    app.Dispatch().SetWakeHandler([this] {
        // One queued call at a time however many threads ring; it looks at what is due.
        if (wakePosted_.exchange(true)) return;
        QMetaObject::invokeMethod(
            &context_,
            [this] {
                wakePosted_.store(false);
                // Due at once (input, a message): run it now rather than one more trip
                // through the event loop.
                if (app_->Loop().NextDue(interval_) <=
                    app_->GetPlatform().clock.RealtimeSinceStartup()) {
                    timer_.stop();
                    return Frame();
                }
                Schedule();
            },
            Qt::QueuedConnection);
    });
}

FrameDriver::~FrameDriver() {
    app_->Dispatch().SetWakeHandler(nullptr);
}

void FrameDriver::SetFrameRate(int framesPerSecond) {
    interval_ = 1.0 / std::max(1, framesPerSecond);
    app_->Ui().SetMinPaintInterval(interval_);
}

void FrameDriver::Schedule() {
    FrameLoop& loop = app_->Loop();
    double due = loop.NextDue(interval_);
    if (std::isinf(due)) {
        timer_.stop();  // nothing to do until something wakes the loop
        return;
    }
    double now = app_->GetPlatform().clock.RealtimeSinceStartup();
    int ms = static_cast<int>(std::ceil(std::max(0.0, due - now) * 1000));
    if (timer_.isActive() && timer_.remainingTime() <= ms) return;
    timer_.start(ms);
}

void FrameDriver::Frame() {
    if (!onFrameTimed) {
        app_->RunFrame();
    } else {
        auto start = std::chrono::steady_clock::now();
        app_->RunFrame();
        onFrameTimed(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    Schedule();
}

}  // namespace tally
