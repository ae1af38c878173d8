/*
 * Passes window-system events to the UI system and shows the image it painted. Mouse, touch, key
 * and input method events become queued pointer, key and text events, while Present() stores a
 * frame pointer that paintEvent() reads later, when Qt asks for a repaint. The focus state set
 * through SetTextInputActive() is what event() answers when the input method asks about this
 * window. Each Present() also tells the window's accessibility interface, if one exists, that the
 * screen changed.
 */
#include "platform/qt/PhoneWindow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTouchEvent>
#include <algorithm>

#include "platform/qt/QtAccessibility.h"
#include "platform/qt/QtKeys.h"
#include "ui/InputField.h"
#include "ui/UiSystem.h"

namespace tally {

namespace {

Vec2 ToVec(const QPointF& p) {
    return {static_cast<float>(p.x()), static_cast<float>(p.y())};
}

// Typed text worth inserting: no control characters (Backspace, Enter and Tab come as keys).
bool Printable(const QString& text) {
    // Keys such as Shift or the arrows carry no text, so an empty string counts as nothing to
    // insert.
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c.category() == QChar::Other_Control) return false;
    return true;
}

// The on-screen keyboard a field asks for: digits for a port, URL keys for an address, and no
// prediction or learning of what is typed anywhere (addresses and passwords).
Qt::InputMethodHints InputHints(const InputField* field) {
    // The hints are flags that add up: a password field with the Number keyboard gets the hidden,
    // sensitive and digits-only hints on top of these two. With no focused field, just these two
    // are returned.
    Qt::InputMethodHints hints = Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
    if (!field) return hints;
    if (field->GetContentType() == InputField::ContentType::Password)
        hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData;
    switch (field->GetKeyboard()) {
        case InputField::Keyboard::Number:
            hints |= Qt::ImhDigitsOnly;
            break;
        case InputField::Keyboard::Url:
            hints |= Qt::ImhUrlCharactersOnly;
            break;
        case InputField::Keyboard::Text:
            break;
    }
    return hints;
}

}  // namespace

PhoneWindow::PhoneWindow(UiSystem& ui) : ui_(&ui) {
    // The factory has to be in place before a tool asks Qt for this window's interface, or Qt
    // would find none for it.
    WindowAccessible::InstallFactory();
    setTitle(QStringLiteral("Tally"));
    // An on-screen keyboard (a phone's, or a tablet mode's) lifts the screen above it while a
    // field it would cover has focus.
    QObject::connect(QGuiApplication::inputMethod(), &QInputMethod::keyboardRectangleChanged, this,
                     [this] { KeyboardRectangleChanged(); });
    resize(kDefaultWidth, kDefaultHeight);
    setMinimumSize(QSize(240, 240));
}

void PhoneWindow::Present(const QImage* frame, const std::vector<QRect>& areas) {
    // Areas describe changes within the image already shown. A different image pointer shares
    // nothing with what is on screen, so it forces a full repaint even when areas are given.
    bool sameFrame = frame_ == frame;
    // The pointer is kept, not the pixels: the image must stay alive until another one is
    // presented, because paintEvent() runs later.
    frame_ = frame;
    if (areas.empty() || !sameFrame) {
        update();
    } else {
        QRegion region;
        for (const QRect& area : areas) region += area;
        update(region);
    }
    if (auto* accessible = WindowAccessible::Of(this)) accessible->ScreenChanged();
}

void PhoneWindow::SetTextInputActive(bool active) {
    // Set before update(), since the input method may react by sending the query that event()
    // answers from this flag.
    textInputActive_ = active;
    QInputMethod* im = QGuiApplication::inputMethod();
    im->update(Qt::ImEnabled | Qt::ImHints);
    if (active)
        im->show();
    else
        im->hide();
}

void PhoneWindow::KeyboardRectangleChanged() {
    QRectF keyboard = QGuiApplication::inputMethod()->keyboardRectangle();
    // The keyboard's top edge is in window coordinates: in a window 844 high, a keyboard starting
    // at 544 covers 300. One that starts below the window gives a negative number, which the clamp
    // turns into 0.
    float covered = keyboard.isEmpty() ? 0.f : static_cast<float>(height() - keyboard.top());
    ui_->SetKeyboardInset(std::max(0.f, covered));
    ui_->RequestPaint();
}

void PhoneWindow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Until the first Present() there is no image, so the window is filled with black.
    if (!frame_ || frame_->isNull()) {
        painter.fillRect(QRect(QPoint(0, 0), size()), Qt::black);
        return;
    }
    // Only what changed: the backing store flushes just this region to the window system.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const double dpr = frame_->devicePixelRatio();
    for (const QRect& r : event->region()) {
        // The region is in logical pixels and the image in device pixels. At a ratio of 2, the
        // area 10,20 sized 30x40 is read from 20,40 sized 60x80.
        QRectF source(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr);
        painter.drawImage(QRectF(r), *frame_, source);
    }
}

void PhoneWindow::resizeEvent(QResizeEvent*) {
    if (onResize) onResize(width(), height(), devicePixelRatio());
}

void PhoneWindow::mousePressEvent(QMouseEvent* event) {
    // Other buttons are dropped here and on release, so the Down and Up events stay paired for the
    // left button.
    if (event->button() != Qt::LeftButton) return;
    ui_->QueuePointer({PointerEvent::Type::Down, ToVec(event->position())});
}

void PhoneWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    ui_->QueuePointer({PointerEvent::Type::Up, ToVec(event->position())});
}

void PhoneWindow::mouseMoveEvent(QMouseEvent* event) {
    // No button is checked, so plain hovering is passed on as well as dragging.
    ui_->QueuePointer({PointerEvent::Type::Move, ToVec(event->position())});
}

void PhoneWindow::touchEvent(QTouchEvent* event) {
    // The first finger is the pointer; a lifted finger leaves no hover behind.
    event->accept();
    if (event->points().isEmpty()) return;
    const QEventPoint& point = event->points().front();
    Vec2 pos = ToVec(point.position());
    switch (event->type()) {
        case QEvent::TouchBegin:
            ui_->QueuePointer({PointerEvent::Type::Down, pos});
            break;
        case QEvent::TouchUpdate:
            ui_->QueuePointer({PointerEvent::Type::Move, pos});
            break;
        case QEvent::TouchEnd:
            // Up comes first so that the press ends as a normal release; Cancel then clears the
            // pointer. In the other order the release would follow a pointer already cancelled.
            ui_->QueuePointer({PointerEvent::Type::Up, pos});
            ui_->QueuePointer({PointerEvent::Type::Cancel, pos});
            break;
        case QEvent::TouchCancel:
            ui_->QueuePointer({PointerEvent::Type::Cancel, pos});
            break;
        default:
            break;
    }
}

void PhoneWindow::keyPressEvent(QKeyEvent* event) {
    HandleKey(event, true);
}
void PhoneWindow::keyReleaseEvent(QKeyEvent* event) {
    HandleKey(event, false);
}

void PhoneWindow::HandleKey(QKeyEvent* event, bool pressed) {
    // Auto-repeat comes as release+press pairs: drop the releases, so the keyboard state sees
    // one release per physical release; the repeated presses repeat an edit (Backspace).
    if (event->isAutoRepeat() && !pressed) return;
    // One Qt key can stand for several keys of the UI system, and each of them gets the same press
    // or release.
    for (Key key : KeysFromQt(event->key(), event->nativeVirtualKey())) ui_->QueueKey(key, pressed);
    if (!pressed) return;
    if (event->matches(QKeySequence::Paste)) {
        QString clip = QGuiApplication::clipboard()->text();
        if (!clip.isEmpty()) ui_->QueueText(clip.toStdString());
        // Returns even for an empty clipboard, so the shortcut's own key text is never inserted.
        return;
    }
    // With Ctrl or Meta held, the key is a command: its key event is queued above, but no text
    // follows.
    bool command = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (!command && Printable(event->text())) ui_->QueueText(event->text().toStdString());
}

bool PhoneWindow::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::InputMethodQuery: {
            auto* query = static_cast<QInputMethodQueryEvent*>(event);
            query->setValue(Qt::ImEnabled, textInputActive_);
            query->setValue(Qt::ImHints,
                            QVariant(static_cast<int>(InputHints(ui_->FocusedField()))));
            query->accept();
            return true;
        }
        case QEvent::InputMethod: {
            auto* ime = static_cast<QInputMethodEvent*>(event);
            // Only committed text is passed on; text still being composed is not.
            if (!ime->commitString().isEmpty()) ui_->QueueText(ime->commitString().toStdString());
            ime->accept();
            return true;
        }
        case QEvent::Leave:
            // A position far outside the window, so that no control stays hovered once the mouse
            // has left.
            ui_->QueuePointer({PointerEvent::Type::Move, {-1e6f, -1e6f}});
            break;
        default:
            break;
    }
    // The base class dispatches to the paint, mouse, touch and key handlers above, so each event
    // not fully answered here has to reach it.
    return QRasterWindow::event(event);
}

}  // namespace tally
