// The window's touch input, the on-screen keyboard it asks for and the lift above it, on the
// real main screen: touch drives the same taps and drags as the mouse.
#include <gtest/gtest.h>

#include <QInputMethodQueryEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTest>

#include "QtTestApp.h"
#include "engine/Element.h"
#include "platform/qt/PhoneWindow.h"
#include "ui/InputField.h"

namespace tally::test {
namespace {

// Sends mouse, touch and input method events to a real PhoneWindow laid over the offscreen app's
// main screen, and checks how the UI answers. The helper struct loads the screen, finds elements
// by path, turns their rectangles into window points and sends the events; each test builds its
// own, so focus and logged clicks start afresh. A test takes a point, sends events there, runs a
// frame and only then reads focus, clicks, hints or positions.
struct MainWindow {
    MainWindow() {
        o.app->Preferences().SetInt("info_shown", 1);
        o.app->Preferences().SetInt("SessionsCount", 1);
        EXPECT_TRUE(o.app->LoadScreen());
        window = std::make_unique<PhoneWindow>(o.app->Ui());
        o.Frames(3);
    }
    Element& At(const char* path) {
        Element* e = o.app->GetScreen().FindByPath(path);
        // A wrong path throws with the path as its message, so the test fails by name instead of
        // dereferencing null.
        if (!e) throw std::runtime_error(path);
        return *e;
    }
    // The middle of an element in window coordinates (y down).
    QPointF Center(const char* path) {
        // Layout runs first so that the rectangle is current, also after a keyboard lift.
        o.app->Ui().LayoutNow();
        Rect r = At(path).WorldRect();
        // World rectangles measure y upward from the bottom, so the centre is flipped: on a screen
        // 800 high, y 100 and height 40 give 800 - 120 = 680.
        return {r.x + r.width / 2, o.app->Ui().ScreenSize().y - (r.y + r.height / 2)};
    }
    void Mouse(QEvent::Type type, QPointF at) {
        // Qt reports the buttons still down after the event, so a release carries none.
        Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, at, Qt::LeftButton, held, Qt::NoModifier);
        QGuiApplication::sendEvent(window.get(), &event);
    }
    // Counts log entries since the window was built, so the figure adds up within a test.
    int ConnectClicks() { return o.sink.Count(LogLevel::Info, "OnConnectClick"); }
    Qt::InputMethodHints Hints() {
        QInputMethodQueryEvent query(Qt::ImHints);
        // Delivery is synchronous: the window has written its answer into the query when this
        // returns.
        QGuiApplication::sendEvent(window.get(), &query);
        return Qt::InputMethodHints(query.value(Qt::ImHints).toInt());
    }

    OffscreenApp o;
    // Declared after the app, so it is destroyed before the UI it was built on.
    std::unique_ptr<PhoneWindow> window;
};

enum class Via { Mouse, Touch };

class WindowPointerTest : public ::testing::TestWithParam<Via> {};

TEST_P(WindowPointerTest, ATapFocusesAFieldAndADragOffAButtonIsNoTap) {
    MainWindow w;
    // Static, so both parameter runs share one registered device.
    static QPointingDevice* touch = QTest::createTouchDevice();
    auto press = [&](QPointF at) {
        if (GetParam() == Via::Mouse)
            w.Mouse(QEvent::MouseButtonPress, at);
        else
            QTest::touchEvent(w.window.get(), touch).press(0, at.toPoint());
    };
    auto move = [&](QPointF at) {
        if (GetParam() == Via::Mouse)
            w.Mouse(QEvent::MouseMove, at);
        else
            QTest::touchEvent(w.window.get(), touch).move(0, at.toPoint());
    };
    auto release = [&](QPointF at) {
        if (GetParam() == Via::Mouse)
            w.Mouse(QEvent::MouseButtonRelease, at);
        else
            QTest::touchEvent(w.window.get(), touch).release(0, at.toPoint());
    };

    QPointF port = w.Center("/Connect/Dialog/Port");
    press(port);
    release(port);
    w.o.Frames(1);
    ASSERT_NE(w.o.app->Ui().FocusedField(), nullptr);
    EXPECT_EQ(&w.o.app->Ui().FocusedField()->GetElement(), &w.At("/Connect/Dialog/Port"));

    // Down on Connect, dragged away and lifted elsewhere: no connection attempt.
    QPointF button = w.Center("/Connect/Dialog/ConnectButton");
    press(button);
    // The press gets a frame of its own, so the drag starts from a button already pressed.
    w.o.Frames(1);
    move(QPointF(button.x(), button.y() - 200));
    release(QPointF(button.x(), button.y() - 200));
    w.o.Frames(1);
    EXPECT_EQ(w.ConnectClicks(), 0);

    // A tap on it is one.
    press(button);
    // Press and release fall between two frames here, and must still count as one click. It also
    // shows that the zero above did not come from a dead button.
    release(button);
    w.o.Frames(1);
    EXPECT_EQ(w.ConnectClicks(), 1);
}

INSTANTIATE_TEST_SUITE_P(MouseAndTouch, WindowPointerTest,
                         ::testing::Values(Via::Mouse, Via::Touch), [](const auto& test) {
                             return std::string(test.param == Via::Mouse ? "Mouse" : "Touch");
                         });

TEST(WindowKeyboardTest, EachFieldAsksForItsKeyboardAndNeverForPrediction) {
    MainWindow w;
    struct Case {
        const char* field;
        Qt::InputMethodHints wanted;
        Qt::InputMethodHints unwanted;
    } cases[] = {
        {"/Connect/Dialog/Port", Qt::ImhDigitsOnly, Qt::ImhUrlCharactersOnly | Qt::ImhHiddenText},
        {"/Connect/Dialog/Ip", Qt::ImhUrlCharactersOnly, Qt::ImhDigitsOnly | Qt::ImhHiddenText},
        {"/Connect/Dialog/Password", Qt::ImhHiddenText | Qt::ImhSensitiveData,
         Qt::ImhDigitsOnly | Qt::ImhUrlCharactersOnly},
    };
    // One window serves all fields in turn, so a hint left over from the previous field shows up
    // as unwanted.
    for (const Case& c : cases) {
        QPointF at = w.Center(c.field);
        w.Mouse(QEvent::MouseButtonPress, at);
        w.Mouse(QEvent::MouseButtonRelease, at);
        w.o.Frames(1);
        Qt::InputMethodHints hints = w.Hints();
        // All wanted bits must be set: a password field with only one of its two fails. Below, a
        // single unwanted bit is enough to fail.
        EXPECT_EQ(hints & c.wanted, c.wanted) << c.field;
        EXPECT_FALSE(hints & c.unwanted) << c.field;
        EXPECT_TRUE(hints & Qt::ImhNoPredictiveText) << c.field;
    }
}

TEST(WindowKeyboardTest, AFocusedFieldIsLiftedAboveTheOnScreenKeyboardAndStillTakesTaps) {
    MainWindow w;
    UiSystem& ui = w.o.app->Ui();
    QPointF at = w.Center("/Connect/Dialog/Password");
    w.Mouse(QEvent::MouseButtonPress, at);
    w.Mouse(QEvent::MouseButtonRelease, at);
    w.o.Frames(1);
    ASSERT_NE(ui.FocusedField(), nullptr);
    const float keyboard = 520;  // taller than the space below the field
    // The rectangle's y is its bottom edge above the screen's bottom, so below 520 means the
    // keyboard would cover it. Without this the lift would have nothing to do.
    ASSERT_LT(w.At("/Connect/Dialog/Password").WorldRect().y, keyboard);

    ui.SetKeyboardInset(keyboard);
    w.o.Frames(1);
    EXPECT_GE(w.At("/Connect/Dialog/Password").WorldRect().y, keyboard);
    EXPECT_GT(ui.KeyboardLift(), 0);
    QPointF lifted = w.Center("/Connect/Dialog/Password");
    // Window y grows downward, so a smaller value is higher up.
    EXPECT_LT(lifted.y(), at.y());
    // The field must be hit where it is now drawn, not where it was before the lift.
    EXPECT_EQ(ui.HitTest({static_cast<float>(lifted.x()), static_cast<float>(lifted.y())}),
              ui.FocusedField());

    // A field that the keyboard does not cover moves nothing; without a keyboard all is back.
    ui.SetKeyboardInset(40);
    w.o.Frames(1);
    // The lift is worked out anew for the smaller inset, not kept from the 520 one.
    EXPECT_EQ(ui.KeyboardLift(), 0);
    ui.SetKeyboardInset(0);
    w.o.Frames(1);
    // Compared with the centre taken before any inset, so a leftover offset would fail.
    EXPECT_EQ(w.Center("/Connect/Dialog/Password"), at);
}

}  // namespace
}  // namespace tally::test
