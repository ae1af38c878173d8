// Connecting the easy way, on the real main screen against obs-sim on loopback, by taps: the
// other usual port when the given one refuses, obsws:// links pasted or given at start, host
// names and IPv6 literals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "MainScreenFixture.h"
#include "ObsSimServer.h"
#include "languages/LocalizationController.h"

namespace tally::test {
namespace {

// A loopback address of this process's own, so the usual ports 4444 and 4455 are free on it
// whatever else runs on the machine.
std::string OwnLoopbackAddress() {
    return "127.45." + std::to_string(getpid() % 250 + 1) + ".9";
}

// Runs the real main screen against simulators that the fixture owns. A test starts its simulators
// first, then calls LoadMain and connects by taps.
struct ConnectionsTest : MainScreenFixture {
    ConnectionsTest() {
        // Must be stored before the main screen loads. The same keys steer the start-up popup in
        // the rating tests, where a count of 3 raises the rating dialog.
        tp.preferences.SetInt("info_shown", 1);
        tp.preferences.SetInt("SessionsCount", 1);
    }
    ~ConnectionsTest() override {
        // Members of this struct are destroyed before those of its base, so without this line the
        // simulators would go while the screen still held connections to them.
        screen.reset();
        sims.clear();
    }
    // With port 0 the system picks a free port, which the caller reads back through Port(). The
    // returned reference stays valid while more simulators are added, because the vector holds
    // pointers; it ends when its entry is erased or sims is cleared.
    obssim::ObsSimServer& StartObsSim(const std::string& host, unsigned short port,
                                      int protocol = 4,
                                      std::optional<std::string> password = std::nullopt) {
        obssim::SimOptions options;
        options.host = host;
        options.port = port;
        options.protocol = protocol;
        options.password = password;
        sims.push_back(std::make_unique<obssim::ObsSimServer>(options));
        sims.back()->Start();
        return *sims.back();
    }
    void LoadMain(const std::string& ip, const std::string& port) {
        // The connect dialog takes its address and port from the store, so both are written before
        // the screen loads.
        tp.preferences.SetString("server.ip", ip);
        tp.preferences.SetString("server.port", port);
        LoadMainScreen();
    }
    std::vector<std::unique_ptr<obssim::ObsSimServer>> sims;
};

TEST_F(ConnectionsTest, WhenTheGivenPortRefusesTheOtherUsualPortIsTriedKeptAndShown) {
    const std::string host = OwnLoopbackAddress();
    // OBS listens only on 4455 while the dialog is given 4444, so the first attempt is refused and
    // only the swap can succeed.
    obssim::ObsSimServer& obs = StartObsSim(host, 4455, 5);
    LoadMain(host, "4444");
    EXPECT_FALSE(Shown("/Main/Safe/PortNotice/Line"));
    Tap("/Connect/Dialog/ConnectButton");
    // Real sockets answer in their own time, so the tests pump frames until a condition holds
    // instead of counting frames.
    ASSERT_TRUE(PumpUntil([&] { return !Shown("/Connect"); }));
    EXPECT_FALSE(Shown("/Error"));
    EXPECT_EQ(obs.ClientCount(), 1);
    EXPECT_EQ(tp.preferences.GetString("server.port"), "4455");
    EXPECT_EQ(Field("/Connect/Dialog/Port").GetText(), "4455");
    ASSERT_TRUE(Shown("/Main/Safe/PortNotice/Line"));
    EXPECT_EQ(TextAt("/Main/Safe/PortNotice/Line"), "OBS answered on 4455");
    EXPECT_EQ(tp.sink.Count(LogLevel::Info, "OBS answered on 4455"), 1);

    // The notice belongs to the live connection: once that drops, the line has to disappear along
    // with it.
    obs.CloseAll();
    ASSERT_TRUE(PumpUntil([&] { return Shown("/Connect"); }));
    EXPECT_FALSE(Shown("/Main/Safe/PortNotice/Line"));
}

// No simulator runs, so both ports refuse. The log proves that 4444 was tried once, yet the
// session, the store and the error still speak of 4455, the port the user gave.
TEST_F(ConnectionsTest, WhenNeitherUsualPortAnswersTheFirstPortsFailureIsShownAndNothingChanges) {
    LoadMain(OwnLoopbackAddress(), "4455");
    Tap("/Connect/Dialog/ConnectButton");
    ASSERT_TRUE(PumpUntil([&] { return Shown("/Error"); }));
    EXPECT_EQ(session->port, 4455);
    EXPECT_EQ(tp.preferences.GetString("server.port"), "4455");
    // Asserted and not just expected, because the next line dereferences the optional.
    ASSERT_TRUE(session->ErrorDescription().has_value());
    EXPECT_NE(session->ErrorDescription()->find("refused"), std::string::npos)
        << *session->ErrorDescription();
    EXPECT_EQ(tp.sink.Count(LogLevel::Info, "trying 4444"), 1);
}

TEST_F(ConnectionsTest, APortOutsideTheUsualOnesIsNotSwapped) {
    const std::string host = OwnLoopbackAddress();
    // A simulator waits on 4455, one below the given 4456. Its client count of 0 shows that the
    // failure did not lead to a try there.
    StartObsSim(host, 4455);
    LoadMain(host, "4456");
    Tap("/Connect/Dialog/ConnectButton");
    ASSERT_TRUE(PumpUntil([&] { return Shown("/Error"); }));
    EXPECT_EQ(sims[0]->ClientCount(), 0);
}

TEST_F(ConnectionsTest, APastedLinkFillsAddressPortAndPasswordAndConnects) {
    obssim::ObsSimServer& obs = StartObsSim("127.0.0.1", 0, 5, "pa ss/word");
    LoadMain("192.168.0.1", "4444");
    // The password has to be percent-encoded in the link: %20 is the space and %2F the slash,
    // which unencoded would split the path as in the malformed link of the next test. The field
    // shows the decoded text.
    TypeInto("/Connect/Dialog/Ip",
             "obsws://127.0.0.1:" + std::to_string(obs.Port()) + "/pa%20ss%2Fword");
    EXPECT_EQ(Field("/Connect/Dialog/Ip").GetText(), "127.0.0.1");
    EXPECT_EQ(Field("/Connect/Dialog/Port").GetText(), std::to_string(obs.Port()));
    EXPECT_EQ(Field("/Connect/Dialog/Password").GetText(), "pa ss/word");
    Tap("/Connect/Dialog/ConnectButton");
    ASSERT_TRUE(PumpUntil([&] { return !Shown("/Connect"); }));
    EXPECT_EQ(obs.ClientCount(), 1);
    EXPECT_FALSE(tp.sink.Contains("pa ss")) << "the password is never logged";
}

TEST_F(ConnectionsTest, AMalformedLinkChangesNothingAndSaysSo) {
    LoadMain("10.1.2.3", "4455");
    EXPECT_FALSE(Shown("/Connect/Dialog/Notice"));
    // Pasted after the address the field holds.
    Tap("/Connect/Dialog/Ip");
    ui->QueueText("obsws://10.9.9.9:4455/secret/extra");
    Frame();
    EXPECT_EQ(Field("/Connect/Dialog/Ip").GetText(), "10.1.2.3");
    EXPECT_EQ(Field("/Connect/Dialog/Port").GetText(), "4455");
    EXPECT_EQ(Field("/Connect/Dialog/Password").GetText(), "");
    // The notice takes the place of the hint, so exactly one of the two lines may show.
    EXPECT_TRUE(Shown("/Connect/Dialog/Notice"));
    EXPECT_FALSE(Shown("/Connect/Dialog/Hint"));
    EXPECT_EQ(TextAt("/Connect/Dialog/Notice"),
              "That is not a usable obsws:// link: nothing was changed.");
    EXPECT_FALSE(tp.sink.Contains("secret")) << "a link's password is never logged";
    EXPECT_EQ(tp.preferences.GetString("server.ip"), "10.1.2.3");
}

TEST_F(ConnectionsTest, ALinkGivenAtStartFillsTheDialog) {
    obssim::ObsSimServer& obs = StartObsSim("127.0.0.1", 0, 5, "pw");
    tp.platform.launchLink = "obsws://127.0.0.1:" + std::to_string(obs.Port()) + "/pw";
    LoadMain("192.168.0.1", "4444");
    EXPECT_EQ(Field("/Connect/Dialog/Ip").GetText(), "127.0.0.1");
    EXPECT_EQ(Field("/Connect/Dialog/Password").GetText(), "pw");
    Tap("/Connect/Dialog/ConnectButton");
    ASSERT_TRUE(PumpUntil([&] { return !Shown("/Connect"); }));
}

TEST_F(ConnectionsTest, AHostNameAndAnIpv6LiteralConnectOnLoopback) {
    struct Case {
        const char* simHost;
        const char* typed;
    } cases[] = {{"127.0.0.1", "localhost"}, {"::1", "::1"}};
    // Both rounds use the same typed form a user would enter; the IPv6 literal goes in without
    // brackets.
    for (const Case& c : cases) {
        obssim::ObsSimServer& obs = StartObsSim(c.simHost, 0);
        LoadMain(c.typed, std::to_string(obs.Port()));
        Tap("/Connect/Dialog/ConnectButton");
        EXPECT_TRUE(PumpUntil([&] { return !Shown("/Connect"); })) << c.typed;
        EXPECT_EQ(obs.ClientCount(), 1) << c.typed;
        // The next round loads another main screen, so the old one and the class-wide localization
        // instance must be gone first.
        screen.reset();
        LocalizationController::ResetInstance();
    }
}

// Adds the steps of a lost connection: connect, switch reconnecting on, let OBS go, and move the
// clock to when the next try is due.
struct ReconnectTest : ConnectionsTest {
    // Turns the setting on through the settings screen, as a user does.
    void TurnReconnectOn() {
        // Needs the connect dialog out of the way, as the taps go to the main screen; the tests
        // call it after ConnectTo.
        Tap("/Main/Safe/Status/Settings");
        ASSERT_TRUE(Shown("/Settings"));
        Tap("/Settings/Safe/Reconnect/Switch");
        Tap("/Settings/Safe/Close");
        ASSERT_EQ(tp.preferences.GetInt("connect.reconnect"), 1);
    }
    void ConnectTo(obssim::ObsSimServer& obs, const std::string& password = "") {
        // A failed ASSERT in a helper like this one leaves only the helper: the failure is
        // recorded, but the calling test runs on.
        LoadMain("127.0.0.1", std::to_string(obs.Port()));
        if (!password.empty()) TypeInto("/Connect/Dialog/Password", password);
        Tap("/Connect/Dialog/ConnectButton");
        ASSERT_TRUE(PumpUntil([&] { return !Shown("/Connect"); }));
    }
    // OBS quits: it closes the connection, then its server is gone (its port free again).
    void GoAway(obssim::ObsSimServer& obs) {
        // The connection is closed first and the app's reaction awaited, and only then is the
        // simulator destroyed. The reference passed in dangles afterwards, so callers copy the
        // port beforehand.
        obs.CloseAll();
        ASSERT_TRUE(PumpUntil([&] { return Shown("/Connect"); }));
        std::erase_if(sims, [&](const auto& sim) { return sim.get() == &obs; });
    }
    // Moves the clock on in one step, then lets the sockets answer.
    void After(double seconds) {
        // The retry delay runs on the test clock, but sockets need real time: the loop sleeps 50
        // times 2 ms, at least 100 ms, with a frame after each sleep.
        tp.clock.Advance(seconds);
        Frame();
        for (int i = 0; i < 50; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Frame();
        }
    }
    std::string Notice() {
        // A hidden line reads as empty text, so one comparison covers both its visibility and its
        // words.
        return Shown("/Connect/Dialog/Notice") ? TextAt("/Connect/Dialog/Notice") : "";
    }
};

TEST_F(ReconnectTest, AfterOBSGoesAwayItCountsDownTriesAgainAndConnectsWhenOBSIsBack) {
    obssim::ObsSimServer& first = StartObsSim("127.0.0.1", 0);
    // Copied now because GoAway destroys the simulator, and the one that comes back must listen on
    // the same port to be found.
    const unsigned short port = first.Port();
    ConnectTo(first);
    TurnReconnectOn();
    GoAway(first);
    EXPECT_FALSE(Shown("/Error"));
    EXPECT_TRUE(PumpUntil([&] { return Notice() == "Connection lost. Reconnecting in 1 s"; }, 0.5))
        << Notice();
    EXPECT_TRUE(Shown("/Connect/Dialog/CancelReconnect"));

    After(1.05);  // the first try: nothing listens, no error dialog, the next in 2 s
    ASSERT_TRUE(PumpUntil([&] { return Notice() == "Connection lost. Reconnecting in 2 s"; }, 2))
        << Notice();
    EXPECT_FALSE(Shown("/Error"));

    obssim::ObsSimServer& back = StartObsSim("127.0.0.1", port);
    // The wait has doubled from 1 s to 2 s, and the extra 0.05 carries the clock just past it. OBS
    // is already listening again, so this try succeeds.
    After(2.05);
    ASSERT_TRUE(PumpUntil([&] { return !Shown("/Connect"); })) << Notice();
    EXPECT_EQ(back.ClientCount(), 1);
    EXPECT_FALSE(session->IsReconnecting());
}

TEST_F(ReconnectTest, ARefusedPasswordEndsTheRetriesWithThePasswordError) {
    obssim::ObsSimServer& first = StartObsSim("127.0.0.1", 0, 5, "right");
    const unsigned short port = first.Port();
    ConnectTo(first, "right");
    TurnReconnectOn();
    GoAway(first);
    // OBS is back on the same port with another password, so the retry reaches it and is turned
    // away. Unlike a refused connection, this ends the retries and shows the error dialog.
    StartObsSim("127.0.0.1", port, 5, "changed");
    After(1.05);
    ASSERT_TRUE(PumpUntil([&] { return Shown("/Error"); }));
    EXPECT_EQ(session->ErrorKind(), ConnectionFailure::PasswordRefused);
    EXPECT_FALSE(session->IsReconnecting());
    EXPECT_EQ(Notice(), "");
    After(60);
    EXPECT_EQ(sims.back()->ClientCount(), 0) << "no more tries";
}

TEST_F(ReconnectTest, CancelStopsTheRetriesAndOffByDefaultThereAreNone) {
    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "off");
        // The preferences last through both rounds, so the setting made in the cancelled round
        // must be removed for the second to run with the default.
        tp.preferences.DeleteKey("connect.reconnect");
        sims.clear();
        obssim::ObsSimServer& first = StartObsSim("127.0.0.1", 0);
        const unsigned short port = first.Port();
        ConnectTo(first);
        if (cancel) TurnReconnectOn();
        GoAway(first);
        if (cancel) {
            ASSERT_TRUE(PumpUntil([&] { return Shown("/Connect/Dialog/CancelReconnect"); }, 0.5));
            Tap("/Connect/Dialog/CancelReconnect");
            EXPECT_FALSE(Shown("/Connect/Dialog/CancelReconnect"));
        }
        EXPECT_EQ(Notice(), "");
        EXPECT_FALSE(session->IsReconnecting());
        // A simulator listens on the old port again, so any retry still pending would connect
        // within the 40 s and show up in its client count.
        obssim::ObsSimServer& back = StartObsSim("127.0.0.1", port);
        After(40);
        EXPECT_EQ(back.ClientCount(), 0);
        EXPECT_TRUE(Shown("/Connect"));
        screen.reset();
        LocalizationController::ResetInstance();
    }
}

TEST_F(ConnectionsTest, SavedConnectionsAreListedLastFirstAndCanBePickedRenamedAndForgotten) {
    obssim::ObsSimServer& a = StartObsSim("127.0.0.1", 0);
    obssim::ObsSimServer& b = StartObsSim("127.0.0.1", 0);
    const std::string portA = std::to_string(a.Port()), portB = std::to_string(b.Port());
    LoadMain("127.0.0.1", portA);  // an old store: its address is the one saved connection
    Tap("/Connect/Dialog/Saved");
    ASSERT_TRUE(Shown("/Connections"));
    EXPECT_TRUE(Shown("/Connections/Dialog/Rows/Row0"));
    EXPECT_FALSE(Shown("/Connections/Dialog/Rows/Row1"));
    EXPECT_EQ(TextAt("/Connections/Dialog/Rows/Row0/Address"), "127.0.0.1:" + portA);
    Tap("/Connections/Dialog/Close");

    Tap("/Connect/Dialog/ConnectButton");
    ASSERT_TRUE(PumpUntil([&] { return !Shown("/Connect"); }));
    a.CloseAll();
    ASSERT_TRUE(PumpUntil([&] { return Shown("/Connect"); }));
    // Same address, other port: that is enough to make a second saved connection, which takes the
    // first row once it has connected.
    TypeInto("/Connect/Dialog/Port", portB);
    Tap("/Connect/Dialog/ConnectButton");
    ASSERT_TRUE(PumpUntil([&] { return !Shown("/Connect"); }));
    b.CloseAll();
    ASSERT_TRUE(PumpUntil([&] { return Shown("/Connect"); }));

    Tap("/Connect/Dialog/Saved");
    EXPECT_EQ(TextAt("/Connections/Dialog/Rows/Row0/Address"), "127.0.0.1:" + portB)
        << "last first";
    EXPECT_EQ(TextAt("/Connections/Dialog/Rows/Row1/Address"), "127.0.0.1:" + portA);
    // Rename the second one, as typed in the name editor.
    Tap("/Connections/Dialog/Rows/Row1/Rename");
    ASSERT_TRUE(Shown("/Connections/Dialog/NameEditor"));
    // Entering the text also finishes the edit, so the editor is closed without a further tap.
    TypeInto("/Connections/Dialog/NameEditor/NameField", "Studio PC");
    EXPECT_FALSE(Shown("/Connections/Dialog/NameEditor"));
    EXPECT_EQ(TextAt("/Connections/Dialog/Rows/Row1/Name"), "Studio PC");
    // Pick it: the connect dialog is filled with it and connects there.
    Tap("/Connections/Dialog/Rows/Row1");
    EXPECT_FALSE(Shown("/Connections"));
    EXPECT_EQ(Field("/Connect/Dialog/Port").GetText(), portA);
    Tap("/Connect/Dialog/ConnectButton");
    ASSERT_TRUE(PumpUntil([&] { return !Shown("/Connect"); }));
    EXPECT_EQ(a.ClientCount(), 1);
    a.CloseAll();
    ASSERT_TRUE(PumpUntil([&] { return Shown("/Connect"); }));
    // Forget the other one.
    Tap("/Connect/Dialog/Saved");
    // Connecting to the renamed entry moved it back to the first row and kept its name, so the row
    // forgotten below is the one with portB.
    EXPECT_EQ(TextAt("/Connections/Dialog/Rows/Row0/Name"), "Studio PC");
    Tap("/Connections/Dialog/Rows/Row1/Forget");
    EXPECT_FALSE(Shown("/Connections/Dialog/Rows/Row1"));
    EXPECT_EQ(tp.preferences.GetString("server.ip"), "127.0.0.1") << "the current keys stay";
}

}  // namespace
}  // namespace tally::test
