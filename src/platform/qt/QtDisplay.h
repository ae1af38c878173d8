#pragma once
// The window as the app's display: its size in layout units (the window's logical pixels),
// a safe area that is the whole window on the desktop, the keep-awake flag (kept; a desktop
// has no screen lock to hold off) and the target frame rate, which drives the frame timer.
#include <functional>

#include "platform/Display.h"

namespace tally {

class QtDisplay : public IDisplay {
public:
    static constexpr int kDefaultFrameRate = 60;  // when the app asks for "platform default" (-1)

    QtDisplay(int width, int height) : width_(width), height_(height) {}
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    PixelRect SafeArea() const override {
        return {0, 0, static_cast<float>(width_), static_cast<float>(height_)};
    }
    void SetKeepAwake(bool keepAwake) override { keepAwake_ = keepAwake; }
    bool KeepAwake() const override { return keepAwake_; }
    void SetTargetFrameRate(int framesPerSecond) override;
    int TargetFrameRate() const override { return targetFrameRate_; }
    // The frame rate the timer runs at: the target, or the default when it is not positive.
    int EffectiveFrameRate() const;

    void SetSize(int width, int height) {
        width_ = width;
        height_ = height;
    }
    // Told the new effective frame rate when the target changes.
    std::function<void(int framesPerSecond)> onFrameRateChanged;

private:
    int width_;
    int height_;
    bool keepAwake_ = false;
    int targetFrameRate_ = -1;
};

}  // namespace tally
