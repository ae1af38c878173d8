// The gateway sweep over fake interface lists and a scripted pinger: which gateway is chosen,
// which addresses are pinged in which order, and what is logged. No real interface is read.
#include <gtest/gtest.h>

#include "diag/FakeNetwork.h"
#include "link/diagnostics/NetworkDiscover.h"
#include "support/TestPlatform.h"

namespace tally::test {
namespace {

// Fixture that owns a screen with one sweep component on it and steps it by hand, so each test
// decides how many frames pass between a request and its answer.
class NetworkDiscoverTest : public ::testing::Test {
protected:
    // Starts the component and runs one frame, so a later Discover() meets an element already in
    // the frame loop. The services get a pointer to the fixture's interfaces member, so a test can
    // swap the list afterwards without building a new component.
    void Make(std::vector<NetworkInterface> list) {
        interfaces.interfaces = std::move(list);
        Element& element = screen->AddRoot("Diagnostics");
        discover = &element.AddComponent<NetworkDiscover>(
            NetworkServices{&interfaces, ScriptedPingers(script)});
        screen->StartElement(element);
        loop.RunFrame();
    }
    // The frame limit turns a sweep that never ends into a failure instead of a hang. It leaves
    // ample room: five unanswered polls for each of 254 addresses come to about 1270 frames.
    // ASSERT_FALSE here leaves only this helper, so the calling test goes on with its own checks
    // after the failure.
    void RunUntilDone(int maxFrames = 10000) {
        for (int i = 0; i < maxFrames && discover->IsSweeping(); ++i) loop.RunFrame();
        ASSERT_FALSE(discover->IsSweeping());
    }
    std::vector<std::string> InfoLines() const { return platform.sink.Texts(LogLevel::Info); }
    std::vector<std::string> Warnings() const { return platform.sink.Texts(LogLevel::Warning); }

    // Members are destroyed from the bottom up: loop refers to both screen and platform and goes
    // before them, and platform goes last.
    TestPlatform platform;
    std::unique_ptr<Screen> screen = platform.MakeScreen();
    FrameLoop loop{*screen, platform.dispatcher, platform.preferences};
    FixedNetworkInterfaces interfaces;
    // Shared with the pingers the factory makes: what a test sets here steers their answers, and
    // the addresses they send are read back from here.
    std::shared_ptr<PingScript> script = std::make_shared<PingScript>();
    // Owned by its element in screen. It stays null until Make() has run, which a test with
    // several cases uses to build the component just once.
    NetworkDiscover* discover = nullptr;
};

std::vector<std::string> LoopbackNet() {
    std::vector<std::string> out;
    for (int n = 1; n <= 254; ++n) out.push_back("127.0.0." + std::to_string(n));
    return out;
}

// Starting the component and running frames must have no effect on the network or the log;
// position 0 means that no address has been reached.
TEST_F(NetworkDiscoverTest, NothingIsPingedUntilDiscoverIsCalled) {
    Make({Interface("eth0", true, false, {"127.0.0.1"})});
    for (int i = 0; i < 10; ++i) loop.RunFrame();
    EXPECT_EQ(script->pingersMade, 0);
    EXPECT_TRUE(platform.sink.Lines().empty());
    EXPECT_EQ(discover->Position(), 0);
}

TEST_F(NetworkDiscoverTest, SweepsTheGatewaysNetworkInOrderAndLogsEachAddress) {
    // A loopback interface and a down one come first and are passed over.
    Make({Interface("lo", true, true, {"127.1.1.1"}),
          Interface("wlan0", false, false, {"127.2.2.2"}),
          Interface("eth0", true, false, {"127.0.0.1"})});
    // The first, one middle and the last address answer, so a sweep that starts late or stops
    // early shows up in the log as well as in the sent list.
    script->active = {"127.0.0.1", "127.0.0.42", "127.0.0.254"};

    discover->Discover();
    RunUntilDone();

    // One pinger serves the whole sweep; it is not made anew for each address.
    EXPECT_EQ(script->pingersMade, 1);
    EXPECT_EQ(script->sent, LoopbackNet());
    std::vector<std::string> expected{"gateway : 127.0.0.1"};
    for (const auto& address : LoopbackNet())
        expected.push_back("!>>" + address +
                           (script->active.count(address) ? " is active" : " is down"));
    EXPECT_EQ(InfoLines(), expected);
    EXPECT_EQ(discover->Lines(), expected);
    EXPECT_TRUE(Warnings().empty());
    // The position stays on the last address once the sweep has ended, rather than going back to
    // 0.
    EXPECT_EQ(discover->Position(), 254);
}

TEST_F(NetworkDiscoverTest, TheGatewaysOwnLastPartDoesNotMatter) {
    Make({Interface("eth0", true, false, {"127.0.0.200"})});
    discover->Discover();
    RunUntilDone();
    EXPECT_EQ(script->sent, LoopbackNet());
    EXPECT_EQ(InfoLines().front(), "gateway : 127.0.0.200");
}

// One interface list with the single info line and the single warning it must lead to.
struct NoSweepCase {
    const char* name;
    std::vector<NetworkInterface> interfaces;
    std::string gatewayLine;
    std::string warning;
};

TEST_F(NetworkDiscoverTest, WithoutAnIPv4GatewayNothingIsPinged) {
    const std::vector<NoSweepCase> cases{
        {"only up loopback interfaces",
         {Interface("lo", true, true, {"127.0.0.1"}), Interface("lo2", true, true, {})},
         "gateway : ",
         "Gateway sweep not started: no gateway found"},
        {"the only gateway is on a down interface",
         {Interface("eth0", false, false, {"127.0.0.1"})},
         "gateway : ",
         "Gateway sweep not started: no gateway found"},
        {"entries without an address",
         {Interface("eth0", true, false, {"", ""})},
         "gateway : ",
         "Gateway sweep not started: no gateway found"},
        {"an IPv6 gateway comes first",
         {Interface("eth0", true, false, {"fe80::1", "127.0.0.1"})},
         "gateway : fe80::1",
         "Gateway sweep not started: the gateway fe80::1 has no IPv4 network to sweep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform.sink.Clear();
        script->sent.clear();
        script->pingersMade = 0;
        interfaces.interfaces = c.interfaces;
        // The first case builds the component and the later ones reuse it, so the loop also shows
        // that a sweep which failed to start does not block the next Discover().
        if (!discover) Make(c.interfaces);
        discover->Discover();
        RunUntilDone();
        EXPECT_EQ(InfoLines(), std::vector<std::string>{c.gatewayLine});
        EXPECT_EQ(Warnings(), std::vector<std::string>{c.warning});
        EXPECT_EQ(script->pingersMade, 0);
        EXPECT_TRUE(script->sent.empty());
    }
}

TEST_F(NetworkDiscoverTest, GetDefaultGatewayTakesTheFirstAddressOfTheFirstUsableInterface) {
    FixedNetworkInterfaces list({Interface("lo", true, true, {"127.0.0.9"}),
                                 Interface("down0", false, false, {"127.0.0.8"}),
                                 Interface("eth0", true, false, {"", "127.0.0.7", "127.0.0.6"}),
                                 Interface("eth1", true, false, {"127.0.0.5"})});
    EXPECT_EQ(NetworkDiscover::GetDefaultGateway(list), Ip("127.0.0.7"));
    // Index 2 is eth0; without it the search goes on to eth1.
    list.interfaces.erase(list.interfaces.begin() + 2);
    EXPECT_EQ(NetworkDiscover::GetDefaultGateway(list), Ip("127.0.0.5"));
    EXPECT_EQ(NetworkDiscover::GetDefaultGateway(FixedNetworkInterfaces{}), std::nullopt);
}

TEST_F(NetworkDiscoverTest, EachWaitHandsTheFrameBack) {
    Make({Interface("eth0", true, false, {"127.0.0.1"})});
    script->pollsBeforeAnswer = 2;  // every outcome takes two more frames
    discover->Discover();
    // Discover returned at its first wait: one request out, nothing answered yet.
    EXPECT_EQ(script->sent, std::vector<std::string>{"127.0.0.1"});
    // The one line is the gateway's; an address gets its line only when its outcome is known.
    EXPECT_EQ(discover->Lines().size(), 1u);
    // Positions count from 1 and name the address being waited for, not the number already
    // answered.
    EXPECT_EQ(discover->Position(), 1);
    loop.RunFrame();
    EXPECT_EQ(discover->Lines().size(), 1u);
    loop.RunFrame();  // the answer arrives; the next address is sent in the same frame
    EXPECT_EQ(discover->Lines().back(), "!>>127.0.0.1 is down");
    EXPECT_EQ(script->sent.size(), 2u);
    EXPECT_EQ(discover->Position(), 2);
    RunUntilDone();
    EXPECT_EQ(script->sent, LoopbackNet());
}

// The refused address is neither recorded as sent nor logged as active or down, since nothing is
// known about it. The three before it keep their lines, and the position stays at 4, where the
// sweep stopped.
TEST_F(NetworkDiscoverTest, ARefusedEchoEndsTheSweepWithTheReason) {
    Make({Interface("eth0", true, false, {"127.0.0.1"})});
    script->active = {"127.0.0.2"};
    script->refuseAt = "127.0.0.4";
    script->refusal = "ICMP echo is not permitted on this system: (the test says so)";
    discover->Discover();
    RunUntilDone();
    EXPECT_EQ(script->sent, (std::vector<std::string>{"127.0.0.1", "127.0.0.2", "127.0.0.3"}));
    EXPECT_EQ(InfoLines(),
              (std::vector<std::string>{"gateway : 127.0.0.1", "!>>127.0.0.1 is down",
                                        "!>>127.0.0.2 is active", "!>>127.0.0.3 is down"}));
    EXPECT_EQ(Warnings(), std::vector<std::string>{
                              "Gateway sweep ended at 127.0.0.4: ICMP echo is not permitted on "
                              "this system: (the test says so)"});
    EXPECT_EQ(discover->Position(), 4);
}

TEST_F(NetworkDiscoverTest, ASecondDiscoverWhileSweepingIsIgnoredAndALaterOneStartsAfresh) {
    Make({Interface("eth0", true, false, {"127.0.0.1"})});
    script->pollsBeforeAnswer = 1;
    discover->Discover();
    discover->Discover();
    EXPECT_EQ(script->pingersMade, 1);
    EXPECT_EQ(
        platform.sink.Count(LogLevel::Info, "Gateway sweep already running (address 1 of 254)"), 1);
    RunUntilDone();
    EXPECT_EQ(script->sent.size(), 254u);

    discover->Discover();
    RunUntilDone();
    EXPECT_EQ(script->pingersMade, 2);
    // The script keeps its record across sweeps, so two full ones add up to 2 x 254 = 508
    // requests.
    EXPECT_EQ(script->sent.size(), 508u);
    EXPECT_EQ(discover->Lines().size(), 255u);  // the last sweep's lines only
}

TEST_F(NetworkDiscoverTest, AHiddenSweepAsksTheCurrentAddressAgainWhenShown) {
    Make({Interface("eth0", true, false, {"127.0.0.1"})});
    script->pollsBeforeAnswer = 5;
    discover->Discover();
    discover->GetElement().SetActive(false);
    // Twenty frames are well beyond the five polls an answer takes, so a sweep that kept polling
    // while hidden would have sent a second address by now.
    for (int i = 0; i < 20; ++i) loop.RunFrame();
    EXPECT_EQ(script->sent.size(), 1u);
    discover->GetElement().SetActive(true);
    RunUntilDone();
    EXPECT_EQ(script->sent.front(), "127.0.0.1");
    EXPECT_EQ(script->sent[1], "127.0.0.1");
    // The 254 addresses plus the one request that was repeated.
    EXPECT_EQ(script->sent.size(), 255u);
    EXPECT_EQ(discover->Lines().size(), 255u);  // one line per address all the same
}

// A component added without services must turn Discover() into a warning instead of using an
// interface list it does not have.
TEST_F(NetworkDiscoverTest, WithoutServicesNothingIsScanned) {
    Element& element = screen->AddRoot("Bare");
    auto& bare = element.AddComponent<NetworkDiscover>();
    screen->StartElement(element);
    bare.Discover();
    EXPECT_FALSE(bare.IsSweeping());
    EXPECT_EQ(Warnings(),
              std::vector<std::string>{
                  "Gateway sweep not started: no network interfaces were given to scan"});
}

}  // namespace
}  // namespace tally::test
