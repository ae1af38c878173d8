// The real ICMP pinger on loopback only. Tests that need a real echo skip when this system
// allows neither an unprivileged ICMP socket nor a raw one.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "diag/FakeNetwork.h"
#include "link/diagnostics/NetworkDiscover.h"
#include "platform/Pinger.h"
#include "support/TestPlatform.h"

namespace tally::test {
namespace {

using namespace std::chrono_literals;

// Polls every millisecond until an outcome arrives and gives nullopt if none came within the
// limit. The default of two seconds is longer than the 1000ms its callers give Send(), so a pinger
// that times out still has room to report that itself.
std::optional<IPStatus> WaitForOutcome(IPinger& pinger, std::chrono::milliseconds limit = 2000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (auto outcome = pinger.Poll()) return outcome;
        std::this_thread::sleep_for(1ms);
    }
    return std::nullopt;
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in; inside a
// helper it would leave the helper and the test would run on.
#define SKIP_WITHOUT_ICMP()                                                         \
    if (IcmpPinger::Probe() == IcmpPinger::SocketKind::None)                        \
    GTEST_SKIP() << "ICMP echo is not permitted here: no unprivileged ICMP socket " \
                    "(net.ipv4.ping_group_range) and no raw socket (CAP_NET_RAW)"

TEST(IcmpPinger, RefusesEveryAddressOutsideTheLoopbackNetWhenLoopbackOnly) {
    // Checked first, so that nothing is sent to the addresses below if the variable is missing.
    ASSERT_TRUE(LoopbackOnlyFromEnvironment());
    for (const char* text : {"192.168.0.1", "10.0.0.1", "128.0.0.1", "8.8.8.8", "::1", "fe80::1"}) {
        SCOPED_TRACE(text);
        IcmpPinger pinger;
        auto error = pinger.Send(*IpAddress::Parse(text), 50ms);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(*error, std::string("refusing to ping ") + IpAddress::Parse(text)->ToString() +
                              ": only 127.0.0.0/8 may be pinged (TALLY_LOOPBACK_ONLY)");
        EXPECT_EQ(pinger.Kind(), IcmpPinger::SocketKind::None);  // no socket was even opened
        // A refused Send() leaves no request behind, so there is no outcome to collect.
        EXPECT_EQ(pinger.Poll(), std::nullopt);
    }
}

TEST(IcmpPinger, TheConstructorFlagGuardsWithoutTheEnvironment) {
    // The environment belongs to the whole process, so the variable is gone only while the pinger
    // is made and used. It is set again before the first ASSERT, which could otherwise leave the
    // test early and the rest of the binary without the guard.
    unsetenv("TALLY_LOOPBACK_ONLY");
    IcmpPinger pinger(true);
    auto error = pinger.Send(*IpAddress::Parse("192.168.0.1"), 50ms);
    setenv("TALLY_LOOPBACK_ONLY", "1", 1);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("refusing to ping 192.168.0.1"), std::string::npos);
}

TEST(IcmpPinger, LoopbackAddressesAnswer) {
    SKIP_WITHOUT_ICMP();
    IcmpPinger pinger;
    for (const char* text : {"127.0.0.1", "127.0.0.2", "127.0.0.254"}) {
        SCOPED_TRACE(text);
        // Send() returns an error text, so nullopt means the request went out. One pinger handles
        // the three addresses in turn, each after the outcome of the one before.
        ASSERT_EQ(pinger.Send(*IpAddress::Parse(text), 1000ms), std::nullopt);
        EXPECT_EQ(WaitForOutcome(pinger), IPStatus::Success);
        EXPECT_EQ(pinger.Poll(), std::nullopt);  // reported once
    }
    EXPECT_NE(pinger.Kind(), IcmpPinger::SocketKind::None);
    RecordProperty("socket", pinger.Kind() == IcmpPinger::SocketKind::Raw ? "raw" : "unprivileged");
    // Set by unprivileged-icmp.sh, which opens ping_group_range in a namespace of its own.
    if (const char* expected = std::getenv("TALLY_EXPECT_ICMP_SOCKET");
        expected && std::string(expected) == "unprivileged") {
        EXPECT_EQ(pinger.Kind(), IcmpPinger::SocketKind::Unprivileged);
    }
}

TEST(IcmpPinger, SaysClearlyWhenICMPIsNotPermittedAtAll) {
    // A child process without CAP_NET_RAW (and so, where ping_group_range leaves it out,
    // without any ICMP socket) reports what it got; the parent checks the text.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // Capabilities are dropped in a child because the loss cannot be undone there and would
    // otherwise change what the later tests of this process may do.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        // Version 3 of the interface spreads the capability bits over two 32-bit words, hence the
        // array of two; pid 0 means the caller itself.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2] = {};
        if (syscall(SYS_capget, &header, data) == 0) {
            // The bit is cleared in both sets: the kernel rejects an effective capability that is
            // not permitted, and one that stays permitted could be raised again.
            data[CAP_NET_RAW / 32].effective &= ~(1U << (CAP_NET_RAW % 32));
            data[CAP_NET_RAW / 32].permitted &= ~(1U << (CAP_NET_RAW % 32));
            syscall(SYS_capset, &header, data);
        }
        std::string report;
        if (IcmpPinger::Probe() != IcmpPinger::SocketKind::None) {
            report = "SKIP";  // unprivileged ICMP sockets are allowed to this user
        } else {
            IcmpPinger pinger;
            report = pinger.Send(*IpAddress::Parse("127.0.0.1"), 50ms).value_or("sent");
        }
        ssize_t ignored = write(pipeFds[1], report.data(), report.size());
        (void)ignored;
        // Leaves without running exit handlers or flushing stdio buffers copied from the parent,
        // which would print test output twice.
        _exit(0);
    }
    // The parent's copy of the write end has to be closed, or read() below would never see the end
    // of the stream and the loop would hang.
    close(pipeFds[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    // Reaps the child. The verdict rests on the report text alone, and an empty one fails the
    // prefix check below.
    waitpid(child, &status, 0);
    if (report == "SKIP")
        GTEST_SKIP() << "unprivileged ICMP sockets are allowed here; the refusal cannot be shown";
    // rfind with position 0 can match only at the very start, so this compares a prefix and
    // finishes after one try.
    EXPECT_EQ(
        report.rfind("ICMP echo is not permitted on this system: no unprivileged ICMP socket (", 0),
        0u)
        << report;
    EXPECT_NE(report.find("net.ipv4.ping_group_range"), std::string::npos);
    EXPECT_NE(report.find("CAP_NET_RAW"), std::string::npos);
}

TEST(IcmpPinger, ARealSweepOfTheLoopbackNetFindsEveryAddressActive) {
    SKIP_WITHOUT_ICMP();
    TestPlatform platform;
    auto screen = platform.MakeScreen();
    FrameLoop loop{*screen, platform.dispatcher, platform.preferences};
    FixedNetworkInterfaces interfaces(
        {Interface("lo", true, true, {}), Interface("test0", true, false, {"127.0.0.1"})});
    Element& element = screen->AddRoot("Diagnostics");
    auto& discover = element.AddComponent<NetworkDiscover>(
        NetworkServices{&interfaces, [] { return std::make_unique<IcmpPinger>(true); }});
    screen->StartElement(element);

    discover.Discover();
    // Limited by time and not by frames, because real echoes take real time whatever the frame
    // rate.
    const auto end = std::chrono::steady_clock::now() + 20s;
    int frames = 0;
    while (discover.IsSweeping() && std::chrono::steady_clock::now() < end) {
        loop.RunFrame();
        ++frames;
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_FALSE(discover.IsSweeping());
    const auto lines = platform.sink.Texts(LogLevel::Info);
    // One gateway line and 254 address lines; on failure the number of warnings is printed too,
    // which tells whether the sweep ended early with a reason.
    ASSERT_EQ(lines.size(), 255u) << platform.sink.Texts(LogLevel::Warning).size();
    EXPECT_EQ(lines[0], "gateway : 127.0.0.1");
    for (int n = 1; n <= 254; ++n)
        EXPECT_EQ(lines[static_cast<std::size_t>(n)],
                  "!>>127.0.0." + std::to_string(n) + " is active");
    RecordProperty("frames", frames);
}

}  // namespace
}  // namespace tally::test
