/*
 * Mirrors the painted controls as a flat list of accessibility objects under one object per
 * window. A paint marks the list stale through ScreenChanged(); Refresh() then reads the nodes
 * again, either at once when something listens or at the next query, and matches them to the
 * existing objects by element. Differences go out through Send(), to the announcer if one is set
 * and otherwise to Qt. Actions travel the other way: a child asks its owner to queue a tap in the
 * UI system.
 */
#include "platform/qt/QtAccessibility.h"

#include <QAccessibleActionInterface>
#include <QWindow>
#include <algorithm>

#include "platform/qt/PhoneWindow.h"
#include "ui/UiSystem.h"

namespace tally {

// One control or dialog. Lives in Qt's accessibility cache; the window's interface creates,
// updates and deletes it.
class NodeAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    NodeAccessible(WindowAccessible& owner, AccessibleNode node)
        : owner_(&owner), node_(std::move(node)) {}

    const AccessibleNode& Node() const { return node_; }
    void SetNode(AccessibleNode node) { node_ = std::move(node); }
    // Cuts the link to the window before deletion. From then on the object reports itself invalid,
    // has no window or parent, an empty rectangle, and ignores actions.
    void Orphan() { owner_ = nullptr; }

    bool isValid() const override { return owner_ != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return owner_ ? owner_->window() : nullptr; }
    QAccessibleInterface* parent() const override { return owner_; }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return owner_ ? owner_->GlobalRect(node_) : QRect(); }

    QString text(QAccessible::Text t) const override {
        switch (t) {
            case QAccessible::Name:
                return QString::fromStdString(node_.name);
            case QAccessible::Value:
                // Other roles give an empty value even if their node holds one.
                return node_.role == AccessibleNode::Role::TextField
                           ? QString::fromStdString(node_.value)
                           : QString();
            default:
                return {};
        }
    }

    QAccessible::Role role() const override {
        switch (node_.role) {
            case AccessibleNode::Role::Toggle:
                return QAccessible::CheckBox;
            case AccessibleNode::Role::TextField:
                return QAccessible::EditableText;
            case AccessibleNode::Role::Dialog:
                return QAccessible::Dialog;
            case AccessibleNode::Role::Button:
                break;
        }
        // Button leaves the switch by break, so this line also serves as the result for a role
        // value outside the enum.
        return QAccessible::Button;
    }

    QAccessible::State state() const override {
        QAccessible::State s;
        if (!owner_) {
            s.invalid = true;
            return s;
        }
        // A dialog is reported as modal and nothing else; focus, enabled and checked flags apply
        // to controls only.
        if (node_.role == AccessibleNode::Role::Dialog) {
            s.modal = true;
            return s;
        }
        s.focusable = true;
        s.focused = node_.focused;
        s.disabled = !node_.enabled;
        s.checkable = node_.checkable;
        s.checked = node_.checked;
        if (node_.role == AccessibleNode::Role::TextField) {
            s.editable = true;
            s.passwordEdit = node_.password;
        }
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // Dialogs offer no action interface, so tools cannot press them. The cast matters: with
        // two base classes the action part lies at its own address, and returning plain "this"
        // through void* would hand Qt the wrong one.
        if (type == QAccessible::ActionInterface && node_.role != AccessibleNode::Role::Dialog)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override {
        if (!node_.enabled) return {};
        // The name differs by role, but doAction() performs the same tap for both, since tapping a
        // text field is how it is focused.
        return {node_.role == AccessibleNode::Role::TextField ? setFocusAction() : pressAction()};
    }
    void doAction(const QString& name) override {
        // The action is checked again here because the control may have been disabled or orphaned
        // after a tool read its action names.
        if (owner_ && node_.enabled && (name == pressAction() || name == setFocusAction()))
            owner_->Tap(node_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    WindowAccessible* owner_;
    AccessibleNode node_;
};

namespace {

// The windows whose interface some tool asked for; only those keep their nodes current.
std::map<QWindow*, WindowAccessible*>& Made() {
    static std::map<QWindow*, WindowAccessible*> made;
    return made;
}

QAccessibleInterface* Factory(const QString&, QObject* object) {
    // Qt offers the factory objects of other classes too; null tells it that this factory has no
    // interface for them.
    auto* window = dynamic_cast<PhoneWindow*>(object);
    return window ? new WindowAccessible(window, window->Ui()) : nullptr;
}

WindowAccessible::Announcer& CurrentAnnouncer() {
    static WindowAccessible::Announcer announcer;
    return announcer;
}

void Send(QAccessibleEvent& event) {
    // A set announcer replaces Qt's update rather than adding to it.
    if (CurrentAnnouncer())
        CurrentAnnouncer()(event);
    else
        QAccessible::updateAccessibility(&event);
}

void Announce(QAccessibleInterface* iface, QAccessible::Event type) {
    QAccessibleEvent event(iface, type);
    Send(event);
}

}  // namespace

WindowAccessible::WindowAccessible(QWindow* window, UiSystem& ui)
    : QAccessibleObject(window), window_(window), ui_(&ui) {
    // Registration lets Of() find this object without creating one, so a window no tool asked
    // about costs nothing per paint.
    Made()[window] = this;
}

WindowAccessible::~WindowAccessible() {
    Made().erase(window_);
    // Registered children belong to Qt's cache, so they are deleted through it by id. Each is
    // orphaned first, so that it no longer points at this object.
    for (NodeAccessible* child : children_) {
        child->Orphan();
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(child));
    }
}

void WindowAccessible::InstallFactory() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(Factory);
}

void WindowAccessible::SetAnnouncer(Announcer announcer) {
    // An empty announcer tests as false in Send(), which restores delivery to Qt.
    CurrentAnnouncer() = std::move(announcer);
}

WindowAccessible* WindowAccessible::Of(QWindow* window) {
    auto found = Made().find(window);
    return found == Made().end() ? nullptr : found->second;
}

void WindowAccessible::ScreenChanged() {
    stale_ = true;
    // With nobody listening (no screen reader, no test), the nodes are read when asked for.
    if (CurrentAnnouncer() || QAccessible::isActive()) Refresh();
}

// Brings the child list in line with the screen, reusing the object of each element still present
// so that tools keep the same object and id for it. It is const because the query methods call it;
// the lists it changes are mutable.
void WindowAccessible::Refresh() const {
    if (!stale_) return;
    // Cleared before any announcement: a listener that answers by calling childCount() or child()
    // gets straight back out of Refresh() instead of starting a second pass inside this one.
    stale_ = false;
    // The first reading has nothing to compare with.
    const bool announce = !byElement_.empty();
    auto nodes = CollectAccessibleNodes(*ui_);
    std::map<const Element*, NodeAccessible*> seen;
    std::vector<NodeAccessible*> children;
    bool structureChanged = false;
    for (auto& node : nodes) {
        auto found = byElement_.find(node.element);
        NodeAccessible* child = nullptr;
        if (found == byElement_.end()) {
            child = new NodeAccessible(const_cast<WindowAccessible&>(*this), node);
            QAccessible::registerAccessibleInterface(child);
            structureChanged = true;
        } else {
            child = found->second;
            // The old node is copied before it is replaced, and replaced before anything is
            // announced, so a listener that reads the child during the event sees the new values.
            AccessibleNode old = child->Node();
            child->SetNode(node);
            if (announce) {
                if (old.name != node.name) Announce(child, QAccessible::NameChanged);
                if (old.value != node.value) Announce(child, QAccessible::ValueChanged);
                if (old.checked != node.checked || old.enabled != node.enabled ||
                    old.focused != node.focused) {
                    // These flags say which states changed, not their new values: switching a
                    // toggle off sets changed.checked to true, just as switching it on does.
                    // Listeners read the new value from state().
                    QAccessible::State changed;
                    changed.checked = old.checked != node.checked;
                    changed.disabled = old.enabled != node.enabled;
                    changed.focused = old.focused != node.focused;
                    QAccessibleStateChangeEvent event(child, changed);
                    Send(event);
                }
                if (node.focused && !old.focused) Announce(child, QAccessible::Focus);
                if (old.rect != node.rect) Announce(child, QAccessible::LocationChanged);
            }
        }
        seen[node.element] = child;
        children.push_back(child);
    }
    for (auto& [element, child] : byElement_) {
        // Whatever the new reading did not meet has left the screen; its object is orphaned and
        // then deleted.
        if (seen.count(element)) continue;
        child->Orphan();
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(child));
        structureChanged = true;
    }
    if (children.size() != children_.size()) structureChanged = true;
    // Both lists are replaced before the reorder event goes out. The old ones still hold pointers
    // to the children just deleted, which a listener must not reach.
    byElement_ = std::move(seen);
    children_ = std::move(children);
    if (announce && structureChanged) {
        QAccessibleEvent event(const_cast<WindowAccessible*>(this), QAccessible::ObjectReorder);
        Send(event);
    }
}

QAccessibleInterface* WindowAccessible::parent() const {
    return QAccessible::queryAccessibleInterface(qApp);
}

int WindowAccessible::childCount() const {
    Refresh();
    return static_cast<int>(children_.size());
}

QAccessibleInterface* WindowAccessible::child(int index) const {
    Refresh();
    if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
    return children_[static_cast<size_t>(index)];
}

int WindowAccessible::indexOfChild(const QAccessibleInterface* child) const {
    Refresh();
    // Compares addresses only, so a pointer that is not one of the children gives -1 without being
    // dereferenced.
    auto it = std::find(children_.begin(), children_.end(), child);
    return it == children_.end() ? -1 : static_cast<int>(it - children_.begin());
}

QAccessibleInterface* WindowAccessible::childAt(int x, int y) const {
    Refresh();
    // Later nodes are drawn on top.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        if ((*it)->rect().contains(x, y) && (*it)->Node().role != AccessibleNode::Role::Dialog)
            return *it;
    return nullptr;
}

QString WindowAccessible::text(QAccessible::Text t) const {
    return t == QAccessible::Name ? window_->title() : QString();
}

QAccessible::Role WindowAccessible::role() const {
    return QAccessible::Window;
}

QAccessible::State WindowAccessible::state() const {
    QAccessible::State s;
    s.active = window_->isActive();
    return s;
}

QRect WindowAccessible::rect() const {
    return QRect(window_->mapToGlobal(QPoint(0, 0)), window_->size());
}

QRect WindowAccessible::GlobalRect(const AccessibleNode& node) const {
    QPoint origin = window_->mapToGlobal(QPoint(0, 0));
    // Fractions are cut off: with the window at 100,50, a node at 10.7,20 sized 80x44 gives 110,70
    // sized 80x44.
    return QRect(origin.x() + static_cast<int>(node.rect.x),
                 origin.y() + static_cast<int>(node.rect.y), static_cast<int>(node.rect.width),
                 static_cast<int>(node.rect.height));
}

void WindowAccessible::Tap(const AccessibleNode& node) {
    // Taps the centre, in window coordinates: a node at 10,20 sized 80x44 is tapped at 50,42.
    ui_->QueueTap({node.rect.x + node.rect.width / 2, node.rect.y + node.rect.height / 2});
}

}  // namespace tally
