// Load over time: many connect/disconnect cycles, and a flood of event messages while the app
// polls. Threads, open files and resident memory stay flat; the frame loop keeps its pace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "ObsSimServer.h"
#include "SoakFixture.h"

namespace tally::test {
namespace {

class LoadTest : public ::testing::Test, public SoakFixture {
protected:
    std::unique_ptr<obssim::ObsSimServer> StartSim() {
        obssim::SimOptions options;
        options.port = 0;
        auto sim = std::make_unique<obssim::ObsSimServer>(options);
        sim->Start();
        return sim;
    }
    void TearDown() override { EXPECT_TRUE(UserSettingsKept()); }
};

TEST_F(LoadTest, AThousandConnectDisconnectCyclesLeaveThreadsFilesAndMemoryFlat) {
    auto sim = StartSim();
    auto cycle = [&] {
        ASSERT_TRUE(Connect(sim->Port()));
        Poll();
        Frame();
        session->Disconnect();
        ASSERT_TRUE(PumpUntil([&] { return session->client() == nullptr; }));
    };
    auto settle = [&] {
        Frame();  // hands the last client to the reaper
        session->Reaper().WaitIdle();
    };
    for (int i = 0; i < 50; ++i) cycle();
    settle();
    const int threads = ThreadCount(), files = OpenFiles();
    const long memory = ResidentKiB();
    for (int i = 0; i < 950; ++i) {
        cycle();
        if (HasFatalFailure()) return;
    }
    settle();
    // obs-sim runs in this process: its end of the last connection may close a moment after
    // the client's (it answers the close frame first).
    PumpUntil([&] { return ThreadCount() == threads && OpenFiles() == files; }, 2.0);
    EXPECT_EQ(ThreadCount(), threads);
    EXPECT_EQ(OpenFiles(), files);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The sanitizers keep freed memory and histories of their own: no bound to check there.
    EXPECT_LT(ResidentKiB() - memory, 8 * 1024) << "KiB before: " << memory;
#endif
    EXPECT_EQ(opened, 1000);
    EXPECT_EQ(closed, 1000);
    EXPECT_EQ(failed, 0);
    std::printf("[ soak ] 1000 cycles: threads %d, open files %d, resident %ld -> %ld KiB\n",
                threads, files, memory, ResidentKiB());
}

// 10,000 event messages a second (TALLY_SOAK_FLOOD_SECONDS long, 3 s by default) while the app
// polls as the status panel does. Every frame drains what arrived; none takes longer than two
// frames at 60 Hz, the queue never builds up, memory stays bounded.
TEST_F(LoadTest, AFloodOfEventsNeverFreezesTheFramesAndMemoryStaysBounded) {
    const char* env = std::getenv("TALLY_SOAK_FLOOD_SECONDS");
    const double seconds = env ? std::atof(env) : 3.0;
    auto sim = StartSim();
    ASSERT_TRUE(Connect(sim->Port()));
    long handled = 0;
    session->MessageReceived.Add([&](const std::string&) { ++handled; });
    for (int i = 0; i < 60; ++i) Frame();
    const long memory = ResidentKiB();

    // A StreamStatus event as OBS sends it, about 400 bytes.
    const std::string event =
        R"({"update-type":"StreamStatus","streaming":true,"recording":false,"replay-buffer-active":false,)"
        R"("bytes-per-sec":312500,"kbits-per-sec":2500,"strain":0.0,"total-stream-time":1234,)"
        R"("num-total-frames":74040,"num-dropped-frames":0,"fps":60.000000,"render-total-frames":74100,)"
        R"("render-missed-frames":0,"output-total-frames":74040,"output-skipped-frames":0,)"
        R"("average-frame-time":1.25,"cpu-usage":7.5,"memory-usage":312.5,"free-disk-space":90210.5,)"
        R"("preview-only":false,"stream-timecode":"00:20:34.000"})";
    std::atomic<bool> flooding{true};
    std::atomic<long> sent{0};
    std::thread flood([&] {
        const std::vector<std::string> batch(100, event);
        auto next = std::chrono::steady_clock::now();
        while (flooding) {
            sim->WithState([&](obssim::ObsState&) { sim->Broadcast(batch); });
            sent += 100;
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
        }
    });

    [[maybe_unused]] constexpr double kFrameMs = 1000.0 / 60;
    std::vector<double> frames;
    size_t worstQueue = 0;
    long maxMemory = memory;
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    auto next = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end) {
        if (frames.size() % 18 == 0) Poll();  // every 0.3 s
        frames.push_back(Frame());
        if (session->client())
            worstQueue = std::max(worstQueue, session->client()->receiveQueue().size_approx());
        if (frames.size() % 60 == 0) maxMemory = std::max(maxMemory, ResidentKiB());
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    }
    flooding = false;
    flood.join();
    for (int i = 0; i < 30; ++i) Frame();

    std::sort(frames.begin(), frames.end());
    const double worst = frames.back(), median = frames[frames.size() / 2];
    std::printf(
        "[ soak ] flood %.1f s: %ld events sent, %ld messages handled, frames %zu, median %.2f ms, "
        "worst %.2f ms, queue at most %zu, resident %ld -> %ld KiB\n",
        seconds, sent.load(), handled, frames.size(), median, worst, worstQueue, memory, maxMemory);
    EXPECT_TRUE(session->IsConnected());
    // What arrived was drained frame by frame: the client's queue never held more than about
    // ten frames' worth of events.
    EXPECT_LT(worstQueue, 2000u);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // Sanitized builds run too slowly for a frame budget, and obs-sim itself falls behind.
    EXPECT_GT(handled, sent.load() * 9 / 10);
    EXPECT_LT(worst, 2 * kFrameMs);
#endif
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The sanitizers keep freed memory in quarantine (up to 256 MiB): no bound to check there.
    EXPECT_LT(maxMemory - memory, 32 * 1024);
#endif
    EXPECT_NE(session->Stats().scenes, nullptr);  // polling went on through the flood
}

}  // namespace
}  // namespace tally::test
