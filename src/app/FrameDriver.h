#pragma once
// FrameDriver: runs the app's frames on demand inside Qt's event loop. It sleeps in the event
// loop until a frame is due (input, a message from OBS, posted work, a wake-up time a
// component asked for, an animation) and then runs one, never closer to the last than the
// display's target frame rate allows. Whatever thread gives a new reason for a frame wakes
// the event loop through the dispatcher's wake handler. UI thread (the handler: any thread).
#include <QObject>
#include <QTimer>
#include <atomic>
#include <functional>

namespace tally {

class App;

class FrameDriver {
public:
    explicit FrameDriver(App& app);
    ~FrameDriver();  // the dispatcher forgets the wake handler first
    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;

    void SetFrameRate(int framesPerSecond);
    // Looks at once whether a frame is due (and so starts the frames).
    void Start() { Schedule(); }
    // Told how long each frame took (seconds), for benchmarks.
    std::function<void(double seconds)> onFrameTimed;

private:
    void Schedule();  // sets the timer for the next frame due, or stops it
    void Frame();

    App* app_;
    QObject context_;  // the UI thread's receiver of wake-ups from other threads
    QTimer timer_;
    std::atomic<bool> wakePosted_{false};
    double interval_ = 1.0 / 60;
};

}  // namespace tally
