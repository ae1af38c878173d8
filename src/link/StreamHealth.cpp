/*
 * Turns received messages into the current stream figures, a bitrate history and a drop warning.
 * The text form of Read filters and parses, then the object form hands the message to one of three
 * readers. The two that concern the stream call SetStreaming before they add samples, because a
 * start clears the history. Frame and byte samples stay in time order, and differences between the
 * oldest and newest give the drop ratio and the 5.x bitrate, so the caller's times must not run
 * backwards.
 */
#include "link/StreamHealth.h"

#include <boost/json/parse.hpp>

#include "link/JsonRead.h"

namespace tally {

namespace json = boost::json;

namespace {
const json::object* ObjectMember(const json::object& o, std::string_view key) {
    const auto* v = o.if_contains(key);
    return v && v->is_object() ? &v->get_object() : nullptr;
}
// Tells a figure that is absent from one that is 0; text and null count as absent.
bool Has(const json::object& o, std::string_view key) {
    const auto* v = o.if_contains(key);
    return v && (v->is_number() || v->is_bool());
}
}  // namespace

// Searching for "stats" also finds "sstats", so two searches cover three messages. A chance match
// in some other text costs only the parse, as the other Read decides by the exact identifier.
bool StreamHealth::Read(std::string_view message, double now) {
    // Most messages are none of the three: spare them a second parse.
    if (message.find("stats") == std::string_view::npos &&
        message.find("StreamStatus") == std::string_view::npos)
        return false;
    json::error_code ec;
    json::value value = json::parse(message, ec);
    if (ec || !value.is_object()) return false;
    return Read(value.get_object(), now);
}

bool StreamHealth::Read(const json::object& message, double now) {
    if (auto id = json_read::Text(message, "message-id")) {
        // A reply without status "ok" changes nothing, so the last good figures stay.
        if (json_read::Text(message, "status") != "ok") return false;
        if (*id == "stats") {
            const auto* stats = ObjectMember(message, "stats");
            return stats && ReadStats(*stats);
        }
        if (*id == "sstats") return ReadStreamingStatus(message, now);
        return false;
    }
    if (json_read::Text(message, "update-type") == "StreamStatus")
        return ReadStreamStatusEvent(message, now);
    return false;
}

bool StreamHealth::ReadStats(const json::object& stats) {
    // The copy lets a poll that brings the same numbers return false.
    const Figures before = figures_;
    figures_.renderSkipped = json_read::Number(stats, "render-missed-frames");
    figures_.renderTotal = json_read::Number(stats, "render-total-frames");
    figures_.encoderSkipped = json_read::Number(stats, "output-skipped-frames");
    figures_.encoderTotal = json_read::Number(stats, "output-total-frames");
    if (Has(stats, "free-disk-space"))
        figures_.freeDiskMb = json_read::Number(stats, "free-disk-space");
    return before.renderSkipped != figures_.renderSkipped ||
           before.renderTotal != figures_.renderTotal ||
           before.encoderSkipped != figures_.encoderSkipped ||
           before.encoderTotal != figures_.encoderTotal || before.freeDiskMb != figures_.freeDiskMb;
}

bool StreamHealth::ReadStreamingStatus(const json::object& reply, double now) {
    const bool wasStreaming = figures_.streaming;
    SetStreaming(json_read::Bool(reply, "streaming"));
    bool changed = wasStreaming != figures_.streaming;
    // Without "output-bytes" only the streaming flag is taken; bitrate and frames then come from
    // the StreamStatus event.
    if (!figures_.streaming || !Has(reply, "output-bytes")) return changed;
    // 5.x: what the bridge added from GetStreamStatus.
    figures_.reconnecting = json_read::Bool(reply, "output-reconnecting");
    if (Has(reply, "output-congestion"))
        figures_.congestion = json_read::Number(reply, "output-congestion");
    AddFrames(now, json_read::Number(reply, "num-dropped-frames"),
              json_read::Number(reply, "num-total-frames"));
    AddBytes(now, json_read::Number(reply, "output-bytes"));
    return true;
}

bool StreamHealth::ReadStreamStatusEvent(const json::object& event, double now) {
    // The event itself proves that OBS streams, so it can start the history before any status
    // reply does.
    SetStreaming(true);
    AddFrames(now, json_read::Number(event, "num-dropped-frames"),
              json_read::Number(event, "num-total-frames"));
    AddBitrate(now, json_read::Number(event, "kbits-per-sec"));
    return true;
}

// Returning on an unchanged value matters: each poll calls this, and would otherwise wipe the
// history every time.
void StreamHealth::SetStreaming(bool streaming) {
    if (streaming == figures_.streaming) return;
    // A stream that starts begins a new history; one that stops keeps its last figures to look at.
    if (streaming) {
        // Render lag, encoder lag and disk space do not belong to one stream, so they survive the
        // Reset.
        const Figures kept = figures_;
        Reset();
        figures_.renderSkipped = kept.renderSkipped;
        figures_.renderTotal = kept.renderTotal;
        figures_.encoderSkipped = kept.encoderSkipped;
        figures_.encoderTotal = kept.encoderTotal;
        figures_.freeDiskMb = kept.freeDiskMb;
    } else {
        figures_.reconnecting = false;
    }
    figures_.streaming = streaming;
}

void StreamHealth::AddFrames(double now, double dropped, double total) {
    // Counters that went back belong to a new stream output.
    if (!frames_.empty() && (total < frames_.back().total || dropped < frames_.back().dropped))
        frames_.clear();
    figures_.droppedFrames = dropped;
    figures_.totalFrames = total;
    frames_.push_back({now, dropped, total});
    Trim(now);
}

void StreamHealth::AddBytes(double now, double bytes) {
    // A byte count that went back would give a negative bitrate, so counting starts afresh and the
    // last bitrate stands until a new window fills.
    if (!bytes_.empty() && bytes < bytes_.back().bytes) bytes_.clear();
    bytes_.push_back({now, bytes});
    // The newest sample at least a window old is the base; older ones are not needed.
    while (bytes_.size() > 2 && now - bytes_[1].time >= kBitrateWindowSeconds) bytes_.pop_front();
    const ByteSample& base = bytes_.front();
    // A lone sample is its own base, so the span is 0 and no bitrate is given. With 1,250,000
    // bytes more after 2 s the result is 1,250,000 * 8 / 1000 / 2 = 5000 kbit/s.
    const double span = now - base.time;
    if (span < kBitrateWindowSeconds) return;
    AddBitrate(now, (bytes - base.bytes) * 8 / 1000 / span);
}

void StreamHealth::AddBitrate(double now, double kbps) {
    figures_.kbps = kbps;
    bitrate_.push_back({now, kbps});
    Trim(now);
}

void StreamHealth::Trim(double now) {
    while (!bitrate_.empty() && now - bitrate_.front().time > kGraphSeconds) bitrate_.pop_front();
    // Keep one sample at or beyond the window's start as its base.
    while (frames_.size() > 2 && now - frames_[1].time >= kDropWindowSeconds) frames_.pop_front();
}

// Compares only the oldest and newest samples, as both counters are running totals. 9 dropped of
// 600 new frames give 0.015, which is above the warning limit; 6 of 600 give 0.01, which is not.
double StreamHealth::RecentDropRatio() const {
    if (frames_.size() < 2) return 0;
    const double frames = frames_.back().total - frames_.front().total;
    const double dropped = frames_.back().dropped - frames_.front().dropped;
    // The total may not have moved between samples, and this avoids dividing by zero.
    return frames > 0 ? dropped / frames : 0;
}

bool StreamHealth::Warning() const {
    // A stopped stream keeps its samples, so its old drops would otherwise go on warning.
    if (!figures_.streaming) return false;
    return figures_.reconnecting || RecentDropRatio() > kDropWarningRatio;
}

// This also sets streaming to false, so the next message that reports a stream counts as a start.
void StreamHealth::Reset() {
    figures_ = Figures{};
    bitrate_.clear();
    frames_.clear();
    bytes_.clear();
}

}  // namespace tally
