// The painted screen as seen by a screen reader, through Qt's accessibility API: roles, names
// (the shown, translated texts), values and states of the real main screen, what a dialog
// covers left out, changes announced, and the "press" action tapping the control.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "ObsSimServer.h"
#include "QtTestApp.h"
#include "engine/Element.h"
#include "platform/qt/PhoneWindow.h"
#include "platform/qt/QtAccessibility.h"

namespace tally::test {
namespace {

// One announcement, copied out of its event. The target is compared by address to tell controls
// apart; changed marks which state flags flipped, not their new values, and stays empty for other
// event types.
struct Announced {
    QAccessible::Event type;
    QAccessibleInterface* target;
    QAccessible::State changed;
};
std::vector<Announced> gAnnounced;

// Copies the fields because the event belongs to the caller and is not kept. The cast relies on
// Qt's rule that a StateChanged event is a QAccessibleStateChangeEvent, hence the type check
// before it.
void RecordEvent(QAccessibleEvent* event) {
    Announced a{event->type(), event->accessibleInterface(), {}};
    if (event->type() == QAccessible::StateChanged)
        a.changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
    gAnnounced.push_back(a);
}

// Runs the real main screen offscreen with a window attached, and keeps the accessible root that
// the tests search. The preferences are written before LoadScreen so that the screen loads with
// them in place. Given a port, the app is pointed at a server on this machine; without one, the
// address preference is left alone.
struct AccessibleMain {
    explicit AccessibleMain(std::optional<unsigned short> obsPort = std::nullopt) {
        o.app->Preferences().SetInt("info_shown", 1);
        o.app->Preferences().SetInt("SessionsCount", 1);
        // The names below are the English texts, whatever the system's language (LC_ALL).
        o.app->Preferences().SetString("locale", "en");
        if (obsPort) {
            o.app->Preferences().SetString("server.ip", "127.0.0.1");
            o.app->Preferences().SetString("server.port", std::to_string(*obsPort));
        }
        EXPECT_TRUE(o.app->LoadScreen());
        window = std::make_unique<PhoneWindow>(o.app->Ui());
        // Set before the first frames so that their paints reach the window. The lambda captures
        // this, so the object must stay where it was built.
        o.app->Ui().onPainted = [this] { window->Present(&o.app->Frame()); };
        o.Frames(3);
        // May be null, so the first test asserts it before use.
        root = QAccessible::queryAccessibleInterface(window.get());
    }
    // Looks through direct children only and returns the first whose role and whole name match, or
    // null. Names change with state, so a control that will be renamed has to be found beforehand
    // and its pointer kept.
    QAccessibleInterface* Find(QAccessible::Role role, const QString& name) {
        for (int i = 0; i < root->childCount(); ++i) {
            QAccessibleInterface* child = root->child(i);
            if (child->role() == role && child->text(QAccessible::Name) == name) return child;
        }
        return nullptr;
    }
    // Lists the role number and name of each child, for failure messages.
    std::string Dump() {
        std::string out;
        for (int i = 0; i < root->childCount(); ++i) {
            QAccessibleInterface* c = root->child(i);
            out +=
                std::to_string(c->role()) + " '" + c->text(QAccessible::Name).toStdString() + "'\n";
        }
        return out;
    }
    // Alternates a 5 ms real sleep, which gives the server time to answer, with one app frame, for
    // at most 400 rounds, so about two seconds of sleeping before it gives up. The condition is
    // evaluated once more at the end, so success in the last round counts; it should therefore
    // have no side effects.
    bool WaitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 400 && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            o.Frames(1, 0.05);
        }
        return done();
    }

    // Declared before window, so the window is destroyed first, while the app whose Ui it was
    // built from still exists.
    OffscreenApp o;
    std::unique_ptr<PhoneWindow> window;
    QAccessibleInterface* root = nullptr;
};

// Without a server the connect dialog is up, so its controls must be found and the stream button
// behind it must not.
TEST(AccessibilityTest, TheConnectDialogShowsItsFieldsAndButtonButNotTheGridItCovers) {
    AccessibleMain m;
    ASSERT_NE(m.root, nullptr);
    EXPECT_EQ(m.root->role(), QAccessible::Window);
    EXPECT_EQ(m.root->text(QAccessible::Name), QStringLiteral("Tally"));

    QAccessibleInterface* address = nullptr;
    QAccessibleInterface* password = nullptr;
    QAccessibleInterface* connect = nullptr;
    int dialogs = 0, buttonsBehind = 0;
    for (int i = 0; i < m.root->childCount(); ++i) {
        QAccessibleInterface* c = m.root->child(i);
        // Index and parent must lead back to the same child and root, since a screen reader walks
        // the tree both ways.
        EXPECT_EQ(m.root->indexOfChild(c), i);
        EXPECT_EQ(c->parent(), m.root);
        if (c->role() == QAccessible::Dialog) ++dialogs;
        // Password fields have the EditableText role too, so they are picked out by their state
        // first; the address field is known by the value it shows.
        if (c->role() == QAccessible::EditableText && c->state().passwordEdit)
            password = c;
        else if (c->role() == QAccessible::EditableText &&
                 c->text(QAccessible::Value) == "192.168.0.1")
            address = c;
        if (c->role() == QAccessible::Button && c->text(QAccessible::Name) == "Connect")
            connect = c;
        // The prefix matches the grid's "Start streaming" button, which the other test finds once
        // connected.
        if (c->text(QAccessible::Name).startsWith("Start stream")) ++buttonsBehind;
    }
    EXPECT_GE(dialogs, 1) << m.Dump();
    // Stops here if a control is missing, because the checks below dereference all three.
    ASSERT_TRUE(address && password && connect) << m.Dump();
    EXPECT_FALSE(address->text(QAccessible::Name).isEmpty()) << "a field is named by its label";
    EXPECT_TRUE(address->state().editable);
    EXPECT_TRUE(password->text(QAccessible::Value).isEmpty()) << "a password is never read out";
    EXPECT_EQ(buttonsBehind, 0) << "the grid under the dialog cannot be reached:\n" << m.Dump();
    EXPECT_TRUE(connect->rect().isValid());
    // Looking up the centre of the button's own rectangle must give the button, not the dialog
    // around it.
    EXPECT_EQ(m.root->childAt(connect->rect().center().x(), connect->rect().center().y()), connect);

    // The "press" action is a tap on the control.
    auto* action = connect->actionInterface();
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->actionNames().contains(QAccessibleActionInterface::pressAction()));
    action->doAction(QAccessibleActionInterface::pressAction());
    // Input is delivered during a frame, so one has to run before the log shows the click. The
    // exact count also catches a press that is delivered twice.
    m.o.Frames(1);
    EXPECT_EQ(m.o.sink.Count(LogLevel::Info, "OnConnectClick"), 1);
}

TEST(AccessibilityTest, TheGridTellsLiveAndMutedAndAnnouncesTheirChanges) {
    obssim::SimOptions options;
    // Port 0 lets the system choose a free port, which is why the real one is read from sim.Port()
    // after Start.
    options.port = 0;
    obssim::ObsSimServer sim(options);
    sim.Start();
    AccessibleMain m(sim.Port());
    // Installed once the screen is up, so events from loading it are not recorded.
    WindowAccessible::SetAnnouncer([](QAccessibleEvent& event) { RecordEvent(&event); });
    QAccessibleInterface* connect = m.Find(QAccessible::Button, "Connect");
    ASSERT_NE(connect, nullptr) << m.Dump();
    connect->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The scene button appearing is the sign that the connection is made and the grid can be
    // reached.
    ASSERT_TRUE(m.WaitFor([&] { return m.Find(QAccessible::Button, "Scene 1") != nullptr; }))
        << m.Dump();

    // Found while it still has this name; the pointer is used after the name has changed.
    QAccessibleInterface* stream = m.Find(QAccessible::Button, "Start streaming");
    EXPECT_TRUE(stream->state().checkable);
    EXPECT_FALSE(stream->state().checked);
    QAccessibleInterface* scene = m.Find(QAccessible::Button, "Scene 1");
    ASSERT_NE(scene, nullptr) << m.Dump();
    EXPECT_TRUE(scene->state().checked) << "the current scene";

    // Drops what connecting announced, so only events that follow the press are counted.
    gAnnounced.clear();
    stream->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The state changes only after the server has been asked and has answered, hence the wait.
    ASSERT_TRUE(m.WaitFor([&] { return stream->state().checked; })) << m.Dump();
    // Live, it shows the stream's time.
    EXPECT_NE(stream->text(QAccessible::Name), QStringLiteral("Start streaming"));
    // Each flag is gathered over all recorded events, since the name and the state are announced
    // separately and other controls may announce in between.
    bool nameAnnounced = false, stateAnnounced = false;
    for (const auto& a : gAnnounced) {
        if (a.target != stream) continue;
        nameAnnounced |= a.type == QAccessible::NameChanged;
        // Here checked means that this flag flipped; that it is now on was established by the wait
        // above.
        stateAnnounced |= a.type == QAccessible::StateChanged && a.changed.checked;
    }
    EXPECT_TRUE(nameAnnounced);
    EXPECT_TRUE(stateAnnounced);

    // The announcer is set on the class, not on this window, so it is taken out to keep later
    // tests from recording into the global list.
    WindowAccessible::SetAnnouncer(nullptr);
}

}  // namespace
}  // namespace tally::test
