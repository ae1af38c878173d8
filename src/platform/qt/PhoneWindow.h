#pragma once
// PhoneWindow: the app's desktop window, shaped like a phone (390x844 layout units, portrait;
// landscape once resized wider than tall). It presents the frame the UI system painted last,
// and feeds mouse and touch (as taps), keys and typed text (key events and the input method,
// which also serves the on-screen keyboard) to the UI system. Key auto-repeat never reaches
// the keyboard state as a release; a held editing key repeats its edit.
#include <QImage>
#include <QRasterWindow>
#include <functional>
#include <vector>

namespace tally {

class UiSystem;

class PhoneWindow : public QRasterWindow {
public:
    static constexpr int kDefaultWidth = 390;
    static constexpr int kDefaultHeight = 844;

    explicit PhoneWindow(UiSystem& ui);

    // The image to present (device-pixel-ratio aware); repaints the window where `areas`
    // (layout units, y down) changed, all of it when `areas` is empty: only those reach the
    // window system.
    void Present(const QImage* frame, const std::vector<QRect>& areas = {});
    // Whether a text field has focus: the input method (and on-screen keyboard) follow it.
    void SetTextInputActive(bool active);

    UiSystem& Ui() const { return *ui_; }

    // Logical size and device pixel ratio, at start and on every resize.
    std::function<void(int width, int height, double devicePixelRatio)> onResize;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void touchEvent(QTouchEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void HandleKey(QKeyEvent* event, bool pressed);
    void KeyboardRectangleChanged();
    UiSystem* ui_;
    const QImage* frame_ = nullptr;
    bool textInputActive_ = false;
};

}  // namespace tally
