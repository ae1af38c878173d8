#pragma once
// The device's screen: its size and safe area in pixels, keeping the screen awake, and the
// target frame rate of the frame loop.
namespace tally {

struct PixelRect {
    float xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // y counts up from the bottom edge
};

class IDisplay {
public:
    virtual ~IDisplay() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // The part of the screen clear of notches and rounded corners, y up from the bottom.
    virtual PixelRect SafeArea() const = 0;
    virtual void SetKeepAwake(bool keepAwake) = 0;
    virtual bool KeepAwake() const = 0;
    virtual void SetTargetFrameRate(int framesPerSecond) = 0;
    virtual int TargetFrameRate() const = 0;
};

// A display whose values are plain fields: the offscreen renderer and the tests use it.
class FixedDisplay : public IDisplay {
public:
    FixedDisplay(int widthPixels, int heightPixels) : width(widthPixels), height(heightPixels) {
        safeArea = {0, 0, static_cast<float>(width), static_cast<float>(height)};
    }
    int Width() const override { return width; }
    int Height() const override { return height; }
    PixelRect SafeArea() const override { return safeArea; }
    void SetKeepAwake(bool value) override { keepAwake = value; }
    bool KeepAwake() const override { return keepAwake; }
    void SetTargetFrameRate(int fps) override { targetFrameRate = fps; }
    int TargetFrameRate() const override { return targetFrameRate; }

    int width, height;
    PixelRect safeArea;
    bool keepAwake = false;
    int targetFrameRate = -1;
};

}  // namespace tally
