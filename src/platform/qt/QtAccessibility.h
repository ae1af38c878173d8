#pragma once
// The painted screen as Qt accessibility objects, so screen readers (over AT-SPI on Linux)
// see each button, toggle, text field and dialog with its role, name and state. The window's
// interface lists one child per node of CollectAccessibleNodes. It exists only once a tool
// asked Qt for it (nothing is read or kept otherwise); from then on, after each paint the
// nodes are read again and what changed is announced (a name, a value, a state, the focus, a
// control come or gone). A child's "press" action taps the control. UI thread only.
#include <QAccessibleObject>
#include <functional>
#include <map>
#include <vector>

#include "ui/AccessibleNodes.h"

class QWindow;

namespace tally {

class UiSystem;
class NodeAccessible;

class WindowAccessible : public QAccessibleObject {
public:
    WindowAccessible(QWindow* window, UiSystem& ui);
    ~WindowAccessible() override;

    // Installs the factory that gives every PhoneWindow this interface (once per process).
    static void InstallFactory();
    // The window's interface, once a tool asked for it; null otherwise.
    static WindowAccessible* Of(QWindow* window);

    // Where announcements go: Qt's accessibility update (to the AT-SPI bridge while a tool
    // listens) unless a test takes them.
    using Announcer = std::function<void(QAccessibleEvent& event)>;
    static void SetAnnouncer(Announcer announcer);

    // The screen was painted: read the nodes again and announce what changed (while a screen
    // reader or a test listens; otherwise only at the next question asked).
    void ScreenChanged();

    QAccessibleInterface* parent() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QRect rect() const override;
    QWindow* window() const override { return window_; }

    // For the children: a node's place on the screen, in global pixels, and a tap on it.
    QRect GlobalRect(const AccessibleNode& node) const;
    void Tap(const AccessibleNode& node);

private:
    void Refresh() const;

    QWindow* window_;
    UiSystem* ui_;
    mutable bool stale_ = true;
    mutable std::vector<NodeAccessible*> children_;  // owned by Qt's cache once registered
    mutable std::map<const Element*, NodeAccessible*> byElement_;
};

}  // namespace tally
