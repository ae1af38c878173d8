/*
 * Drives the connect and error dialogs with fake clients in place of sockets: a test taps, makes
 * the fake fail, open or close, and runs a frame so that the dialogs can follow. It then checks
 * which dialogs show, what the fields and preferences hold, and which URL an attempt used.
 * Wherever fakes are used, UseFakeClients comes after Load and before the first attempt. Port
 * parsing, the start-up helpers, the settings screen and link opening are covered by small tests
 * of their own.
 */
#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "screens/ConnectPopup.h"
#include "screens/OpenUrl.h"
#include "screens/ScreenSettings.h"
#include "screens/SettingsScreen.h"
#include "screens/TargetFPS.h"

namespace tally::test {
namespace {

// Outer whitespace and a single sign are accepted, but everything left must be ASCII digits. The
// limit is that of int32_t, not of a port, so -5 passes through, while 2147483648, one above the
// maximum, gives 0 instead of wrapping. Since 0 also stands for failure, a caller cannot tell "0"
// from "abc".
TEST(ConnectPopupPortTest, ParsesADecimal32BitIntegerElseZero) {
    struct Case {
        const char* text;
        int32_t port;
    } cases[] = {
        {"4444", 4444},
        {" 4444 ", 4444},
        {"\t80\n", 80},
        {"+12", 12},
        {"-5", -5},
        {"0", 0},
        {"12abc", 0},
        {"abc", 0},
        {"", 0},
        {"   ", 0},
        {"1 2", 0},
        {"+-1", 0},
        {"--1", 0},
        {"+", 0},
        {"4444.0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", 0},
        {"99999999999999999999999", 0},
        {"\xd9\xa4\xd9\xa4", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConnectPopup::ParsePort(c.text), c.port) << '"' << c.text << '"';
}

struct ConnectDialogsTest : ScreensFixture {};

// The session on a root of its own, freed before the error dialog that follows its events:
// the dialog's destruction forgets the gone events instead of touching them.
TEST_F(ConnectDialogsTest, ADialogDestroyedAfterItsSessionWasFreedTouchesNothing) {
    Load(R"({"roots": [
        {"name": "Session", "components": [{"type": "ServerCommunication", "useLocalhost": false}]},
        {"name": "Error", "children": [{"name": "Dialog", "components": [
            {"type": "ErrorPopup", "communication": "/Session", "title": "Title"}]}]}]})");
    Frame();
    Frame();
    // Session and dialog sit on separate roots so that the session can go first, which leaves the
    // dialog holding events that no longer exist.
    screen->Destroy(At("/Session"));
    Frame();  // frees the session and its events
    screen->Destroy(At("/Error"));
    // The dialog is torn down here. Touching the freed events would show as a crash or a memory
    // checker's report in this frame; the expectation below only confirms that the element is
    // gone.
    Frame();
    EXPECT_EQ(screen->FindByPath("/Error"), nullptr);
}

TEST_F(ConnectDialogsTest, FirstStartShowsTheDefaultsAndHidesTheErrorDialog) {
    Load();
    EXPECT_FALSE(Shown("/Main/Connect"));  // shown by the main root when it starts
    Frame();
    EXPECT_TRUE(Shown("/Main/Connect"));
    Frame();  // the dialog starts in the frame after it was shown
    EXPECT_FALSE(Shown("/Main/Error"));
    EXPECT_EQ(Field("/Main/Connect/Dialog/Ip").GetText(), "192.168.0.1");
    EXPECT_EQ(Field("/Main/Connect/Dialog/Port").GetText(), "4444");
}

// Follows one session through three stages: a failed attempt shows both dialogs, a successful one
// hides both, and a later drop brings back the connect dialog alone.
TEST_F(ConnectDialogsTest, DialogsFollowTheSessionThroughFailureSuccessAndDrop) {
    tp.preferences.SetString("server.ip", "127.0.0.1");
    Load();
    UseFakeClients();
    Frame();
    Frame();
    Tap("/Main/Connect/Dialog/ConnectButton");
    // Each attempt adds one client to fakes, so the size proves that the tap started one and the
    // index says which attempt is meant.
    ASSERT_EQ(fakes.size(), 1u);
    EXPECT_EQ(fakes[0]->url, "ws://127.0.0.1:4444");
    EXPECT_EQ(tp.sink.Count(LogLevel::Info, "OnConnectClick"), 1);

    fakes[0]->Fail("Connection refused");
    Frame();
    EXPECT_TRUE(Shown("/Main/Connect"));
    EXPECT_TRUE(Shown("/Main/Error"));

    // The error dialog lies over the connect dialog: a tap on connect's place reaches it only
    // where the error dialog does not cover it; the close control hides the error dialog.
    Tap("/Main/Error/Dialog/Close");
    EXPECT_FALSE(Shown("/Main/Error"));
    Tap("/Main/Connect/Dialog/ConnectButton");
    ASSERT_EQ(fakes.size(), 2u);
    fakes[1]->Open();
    Frame();
    EXPECT_FALSE(Shown("/Main/Connect"));
    EXPECT_FALSE(Shown("/Main/Error"));

    // Only the state is changed, without a call such as Fail, so the session has to notice the
    // drop by itself in the next frame.
    fakes[1]->state = SocketState::Closed;  // OBS went away
    Frame();
    EXPECT_TRUE(Shown("/Main/Connect"));
    EXPECT_FALSE(Shown("/Main/Error"));
    EXPECT_EQ(Field("/Main/Connect/Dialog/Ip").GetText(), "127.0.0.1");
}

TEST_F(ConnectDialogsTest, ASuccessfulConnectionAlsoHidesAnErrorDialogStillOpen) {
    Load();
    UseFakeClients();
    Frame();
    Frame();
    TypeInto("/Main/Connect/Dialog/Ip", "127.0.0.1");
    Tap("/Main/Connect/Dialog/ConnectButton");
    ASSERT_EQ(fakes.size(), 1u);
    fakes.back()->Fail("refused");
    Frame();
    ASSERT_TRUE(Shown("/Main/Error"));
    // The error dialog is left open on purpose. The size check below proves that this tap still
    // reached the connect button; without a second client there would be no success to hide the
    // dialog.
    Tap("/Main/Connect/Dialog/ConnectButton");  // covered? the error dialog sits higher up
    ASSERT_EQ(fakes.size(), 2u);
    fakes.back()->Open();
    Frame();
    EXPECT_FALSE(Shown("/Main/Error"));
    EXPECT_FALSE(Shown("/Main/Connect"));
}

// The text and the number go separate ways: " 4455 " is stored with its spaces while the session
// gets 4455, and "obs" is stored as it is while the session gets 0 and dials port 0.
TEST_F(ConnectDialogsTest, PortTextIsStoredAsTypedAndTheSessionGetsItsNumber) {
    struct Case {
        const char* typed;
        int32_t port;
    } cases[] = {{" 4455 ", 4455}, {"obs", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each round expects exactly one client and reads it at index 0, so those of the round
        // before must go.
        fakes.clear();
        tp.preferences.SetString("server.ip", "127.0.0.1");
        Load();
        UseFakeClients();
        Frame();
        TypeInto("/Main/Connect/Dialog/Port", c.typed);
        Tap("/Main/Connect/Dialog/ConnectButton");
        EXPECT_EQ(tp.preferences.GetString("server.port"), c.typed);
        EXPECT_EQ(session->port, c.port);
        ASSERT_EQ(fakes.size(), 1u) << "an attempt starts whatever the port";
        EXPECT_EQ(fakes[0]->url, "ws://127.0.0.1:" + std::to_string(c.port));
        // The next start shows the text again.
        Load();
        // The preferences outlive the reload, so the text comes from the store. Two frames are
        // needed: the first shows the dialog, the second starts it.
        Frame();
        Frame();
        EXPECT_EQ(Field("/Main/Connect/Dialog/Port").GetText(), c.typed);
    }
}

TEST_F(ConnectDialogsTest, AnAddressThatFormsNoUrlChangesNothingButTheLog) {
    Load();
    UseFakeClients();
    Frame();
    Frame();
    TypeInto("/Main/Connect/Dialog/Ip", "");
    Tap("/Main/Connect/Dialog/ConnectButton");
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(fakes.empty());
    EXPECT_TRUE(Shown("/Main/Connect"));
    EXPECT_FALSE(Shown("/Main/Error"));
    // The default "x" makes a missing key fail here, so the check proves that the tap stored the
    // address even though no attempt began.
    EXPECT_EQ(tp.preferences.GetString("server.ip", "x"), "");
    // Either kind of report will do: a warning, or an info line with the URL whose host is
    // missing.
    EXPECT_GE(tp.sink.Count(LogLevel::Warning, "") + tp.sink.Count(LogLevel::Info, "ws://:4444"),
              1);
}

TEST_F(ConnectDialogsTest, StartUpHelpersKeepTheScreenAwakeAt60FramesASecond) {
    // The frame rate is set by a static call before any screen is loaded, whereas keeping awake is
    // the work of a component and takes effect only in the first frame after loading.
    TargetFPS::OnBeforeSceneLoadRuntimeMethod(tp.display);
    EXPECT_EQ(tp.display.TargetFrameRate(), 60);
    Load(R"({"roots": [{"name": "S", "components": [{"type": "ScreenSettings"}]}]})");
    EXPECT_FALSE(tp.display.KeepAwake());
    Frame();
    EXPECT_TRUE(tp.display.KeepAwake());
}

TEST_F(ConnectDialogsTest, SettingsScreenTellsWhenItIsHidden) {
    Load(R"({"roots": [{"name": "Settings", "components": [{"type": "SettingsScreen"}]}]})");
    auto* settings = At("/Settings").GetComponent<SettingsScreen>();
    int raised = 0;
    // The handler holds raised by reference, but the screen belongs to the fixture and would
    // outlive this body. That is why the test resets the screen itself instead of leaving it to
    // the fixture.
    settings->OnDisabled.Add([&] { ++raised; });
    At("/Settings").SetActive(false);
    At("/Settings").SetActive(true);
    EXPECT_EQ(raised, 1);
    screen.reset();  // its teardown hides the settings once more, while `raised` still exists
    EXPECT_EQ(raised, 2);
}

TEST_F(ConnectDialogsTest, OpenUrlPrefersTheAttachedFieldsText) {
    // The "." makes the second component use the input field on its own element, whose text then
    // wins over the configured url; the first has no field and opens its url.
    Load(R"({"roots": [
      {"name": "Plain", "components": [{"type": "OpenUrl", "url": "https://example.org/help"}]},
      {"name": "Typed", "components": [{"type": "InputField", "text": "https://obsproject.com"},
                                        {"type": "OpenUrl", "url": "https://example.org/help", "inputField": "."}]}]})");
    At("/Plain").GetComponent<OpenUrl>()->OpenURL();
    At("/Typed").GetComponent<OpenUrl>()->OpenURL();
    EXPECT_EQ(tp.urls.opened,
              (std::vector<std::string>{"https://example.org/help", "https://obsproject.com"}));
}

}  // namespace
}  // namespace tally::test
