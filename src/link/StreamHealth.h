#pragma once
// StreamHealth: how well the stream goes, read from what OBS already reports to the session,
// so watching it costs no request of its own.
//   - reply "stats" (GetStats, either line): render and encoder lag, free disk space;
//   - reply "sstats" (GetStreamingStatus): whether OBS streams; on 5.x the bridge adds the
//     stream output's bytes, dropped and total frames, congestion and reconnecting;
//   - the 4.x event "StreamStatus" (every 2 s while streaming): kbits-per-sec and frame counts.
// The bitrate is the one 4.x reports, or on 5.x the bytes sent over the last second or more.
// A warning holds while OBS is reconnecting, or while more than 1 % of the frames of the last
// 10 s were dropped. Times are seconds of the real-time clock, given by the caller. Plain C++,
// UI thread.
#include <boost/json/object.hpp>
#include <deque>
#include <optional>
#include <string_view>

namespace tally {

class StreamHealth {
public:
    static constexpr double kGraphSeconds = 60;
    static constexpr double kDropWindowSeconds = 10;
    static constexpr double kDropWarningRatio = 0.01;
    // 5.x bytes are counted over at least this long before a bitrate is given.
    static constexpr double kBitrateWindowSeconds = 1;

    struct Figures {
        bool streaming = false;
        std::optional<double> kbps;
        double droppedFrames = 0;  // frames the stream output dropped, since the stream started
        double totalFrames = 0;
        std::optional<double> congestion;             // 0 to 1; 5.x only
        bool reconnecting = false;                    // 5.x only
        double renderSkipped = 0, renderTotal = 0;    // render lag
        double encoderSkipped = 0, encoderTotal = 0;  // encoder lag
        std::optional<double> freeDiskMb;
        double DroppedPercent() const {
            return totalFrames > 0 ? 100 * droppedFrames / totalFrames : 0;
        }
    };
    struct Point {
        double time = 0;
        double kbps = 0;
    };

    // One received message, as the session parsed it (ServerCommunication::ObjectReceived, the
    // app's way) or as its text (a test's or a raw client's); true when a figure changed.
    bool Read(std::string_view message, double now);
    bool Read(const boost::json::object& message, double now);

    const Figures& Current() const { return figures_; }
    // The bitrate of the last minute, oldest first.
    const std::deque<Point>& Bitrate() const { return bitrate_; }
    // Dropped over total frames of the last 10 s (0 when nothing was sent).
    double RecentDropRatio() const;
    bool Warning() const;
    // A new connection: nothing of the last one is shown.
    void Reset();

private:
    struct FrameSample {
        double time, dropped, total;
    };
    struct ByteSample {
        double time, bytes;
    };
    bool ReadStats(const boost::json::object& stats);
    bool ReadStreamingStatus(const boost::json::object& reply, double now);
    bool ReadStreamStatusEvent(const boost::json::object& event, double now);
    void SetStreaming(bool streaming);
    void AddFrames(double now, double dropped, double total);
    void AddBitrate(double now, double kbps);
    void AddBytes(double now, double bytes);
    void Trim(double now);

    Figures figures_;
    std::deque<Point> bitrate_;
    std::deque<FrameSample> frames_;
    std::deque<ByteSample> bytes_;
};

}  // namespace tally
