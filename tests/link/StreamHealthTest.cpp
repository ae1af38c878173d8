// Stream health from the messages the session receives: the 5.x bitrate from bytes over time,
// the 4.x one as reported, the drop warning over the last 10 s, reconnecting, and a new stream.
#include <gtest/gtest.h>

#include <string>

#include "link/StreamHealth.h"

namespace tally::test {
namespace {

// A 5.x GetStreamingStatus reply as the bridge writes it while streaming.
std::string Status5(double bytes, double dropped, double total, bool reconnecting = false,
                    bool streaming = true) {
    return R"({"message-id":"sstats","status":"ok","streaming":)" +
           std::string(streaming ? "true" : "false") + R"(,"recording":false,"output-bytes":)" +
           std::to_string(bytes) + R"(,"output-congestion":0.25,"output-reconnecting":)" +
           (reconnecting ? "true" : "false") + R"(,"num-dropped-frames":)" +
           std::to_string(dropped) + R"(,"num-total-frames":)" + std::to_string(total) + "}";
}
// The 4.x event pushed every 2 s while streaming.
std::string Event4(double kbps, double dropped, double total) {
    return R"({"update-type":"StreamStatus","streaming":true,"kbits-per-sec":)" +
           std::to_string(kbps) + R"(,"num-dropped-frames":)" + std::to_string(dropped) +
           R"(,"num-total-frames":)" + std::to_string(total) + "}";
}

TEST(StreamHealthTest, TheBitrateOn5xComesFromBytesOverAtLeastASecondAndTheGraphKeepsAMinute) {
    StreamHealth health;
    // 312500 bytes a second is 2500 kb/s; polled every 0.3 s.
    double t = 0;
    for (; t < 0.95; t += 0.3) ASSERT_TRUE(health.Read(Status5(312500 * t, 0, 30 * t), t));
    EXPECT_FALSE(health.Current().kbps) << "less than a second of bytes gives no bitrate yet";
    for (; t < 90; t += 0.3) health.Read(Status5(312500 * t, 0, 30 * t), t);
    ASSERT_TRUE(health.Current().kbps);
    EXPECT_NEAR(*health.Current().kbps, 2500, 1);
    const auto& graph = health.Bitrate();
    ASSERT_FALSE(graph.empty());
    EXPECT_GE(graph.front().time, graph.back().time - StreamHealth::kGraphSeconds);
    EXPECT_LT(graph.front().time, graph.back().time - StreamHealth::kGraphSeconds + 1);
    EXPECT_NEAR(*health.Current().congestion, 0.25, 1e-9);
    EXPECT_FALSE(health.Warning());
}

// Dropped frames warn when more than 1 % of the last 10 s were dropped, on either line, and
// stop warning once the last 10 s are clean again; drops long ago do not count.
TEST(StreamHealthTest, DroppedFramesWarnOverOnePercentOfTheLastTenSeconds) {
    struct Case {
        const char* name;
        double droppedPerSecond;  // of 30 frames a second
        double cleanAfter;        // from then on nothing is dropped
        bool warningAt20, warningAt40;
    } cases[] = {
        {"none dropped", 0, 1e9, false, false},
        {"0.9 %", 0.27, 1e9, false, false},
        {"2 %", 0.6, 1e9, true, true},
        {"2 % that stopped at 25 s", 0.6, 25, true, false},
    };
    for (const auto& c : cases) {
        for (bool v5 : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (v5 ? " (5.x)" : " (4.x)"));
            StreamHealth health;
            double dropped = 0;
            const double step = v5 ? 0.3 : 2.0;
            bool at20 = false, at40 = false;
            for (double t = 0; t <= 40.001; t += step) {
                if (t > 0 && t <= c.cleanAfter) dropped += c.droppedPerSecond * step;
                health.Read(
                    v5 ? Status5(312500 * t, dropped, 30 * t) : Event4(2500, dropped, 30 * t), t);
                if (t <= 20) at20 = health.Warning();
                at40 = health.Warning();
            }
            EXPECT_EQ(at20, c.warningAt20);
            EXPECT_EQ(at40, c.warningAt40);
            EXPECT_NEAR(health.Current().DroppedPercent(),
                        100 * dropped / (30 * (40.0 - std::fmod(40.0, step))), 0.2);
        }
    }
}

TEST(StreamHealthTest, ReconnectingWarnsAndANewStreamStartsAFreshHistory) {
    StreamHealth health;
    for (double t = 0; t < 5; t += 0.3) health.Read(Status5(312500 * t, 0, 30 * t), t);
    health.Read(Status5(312500 * 5, 0, 150, /*reconnecting=*/true), 5);
    EXPECT_TRUE(health.Warning());
    EXPECT_TRUE(health.Current().reconnecting);
    health.Read(Status5(0, 0, 0, false, /*streaming=*/false), 6);
    EXPECT_FALSE(health.Warning()) << "a stream that stopped warns of nothing";
    EXPECT_FALSE(health.Current().streaming);
    EXPECT_FALSE(health.Bitrate().empty()) << "the last stream stays to look at";
    health.Read(Status5(0, 0, 0), 7);
    EXPECT_TRUE(health.Bitrate().empty()) << "a new stream starts a new graph";
    EXPECT_FALSE(health.Current().kbps);
}

TEST(StreamHealthTest, LagAndDiskComeFromGetStatsAndOtherMessagesChangeNothing) {
    StreamHealth health;
    EXPECT_TRUE(health.Read(
        R"({"message-id":"stats","status":"ok","stats":{"render-missed-frames":3,"render-total-frames":900,"output-skipped-frames":7,"output-total-frames":880,"free-disk-space":20480.5}})",
        0));
    const auto& f = health.Current();
    EXPECT_EQ(f.renderSkipped, 3);
    EXPECT_EQ(f.renderTotal, 900);
    EXPECT_EQ(f.encoderSkipped, 7);
    EXPECT_EQ(f.encoderTotal, 880);
    EXPECT_DOUBLE_EQ(*f.freeDiskMb, 20480.5);
    for (const char* other :
         {R"({"message-id":"stats","status":"error","error":"Not Authenticated"})",
          R"({"message-id":"slist","status":"ok","scenes":[{"name":"stats"}]})", "not json",
          R"({"update-type":"StreamStatus"})", "[1,2]", R"({"op":5,"d":{"eventType":"x"}})"}) {
        SCOPED_TRACE(other);
        const StreamHealth::Figures before = health.Current();
        health.Read(other, 1);
        EXPECT_EQ(health.Current().renderSkipped, before.renderSkipped);
        EXPECT_EQ(health.Current().freeDiskMb, before.freeDiskMb);
    }
}

}  // namespace
}  // namespace tally::test
