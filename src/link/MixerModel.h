#pragma once
// MixerModel: OBS's audio inputs with their volume, mute state and levels, for the mixer screen.
//
// Listing. 5.x: GetInputList, then GetInputVolume and GetMute for each input; the inputs that
// answer GetInputVolume are the audio ones. 4.x: GetSourcesList, then GetVolume for each input
// source (its reply carries the mute state too). Requests go out through `send` as 4.x texts;
// on 5.x the session's bridge passes the 5.x names through. Rows keep OBS's order.
// Following OBS. Volume and mute events of either line change a row at once; an input created,
// removed or renamed lists them again. For half a second after a volume was sent, volume
// events for that input are OBS's echoes and are not applied. Levels: 5.x InputVolumeMeters (only
// while subscribed to the high-volume events; 4.x has no meters). Sending. A volume change is sent
// at most every kMinSendInterval seconds, and the last value always goes out: Flush sends what
// waits once its time has come (call it every frame, or at NextSendTime). Times are seconds of the
// real-time clock. Plain C++, UI thread.
#include <boost/json/object.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tally {

class MixerModel {
public:
    static constexpr double kMinSendInterval = 0.05;
    // OBS echoes every volume sent; echoes of a drag's earlier values would pull the row back
    // for a moment, so volume events for an input are not applied this long after a send.
    static constexpr double kEchoSeconds = 0.5;
    // Longer names are cut before they reach a screen.
    static constexpr std::size_t kMaxNameBytes = 256;

    struct Level {
        float magnitude = 0;  // multipliers, 0 to 1 (and above when clipping)
        float peak = 0;
    };
    struct Input {
        std::string name;
        float volumeMul = 1;
        bool muted = false;
        std::vector<Level> levels;  // one per channel; empty: no meter data
    };
    using Send = std::function<void(std::string request)>;

    MixerModel() = default;
    explicit MixerModel(Send send) : send_(std::move(send)) {}
    void SetSend(Send send) { send_ = std::move(send); }

    // Forgets every input and asks OBS for the list, in the given line's requests.
    void Begin(bool v5);
    // One received message, as the session parsed it (ServerCommunication::ObjectReceived, the
    // app's way) or as its text (a test's or a raw client's); true when something changed.
    bool Read(std::string_view message, double now);
    bool Read(const boost::json::object& message, double now);

    const std::vector<Input>& Inputs() const { return inputs_; }
    const Input* Find(std::string_view name) const;
    // Moves when inputs come or go (rows to build), when a volume or mute changes, and when
    // new levels arrive.
    std::uint64_t ListRevision() const { return listRevision_; }
    std::uint64_t StateRevision() const { return stateRevision_; }
    std::uint64_t MeterRevision() const { return meterRevision_; }

    void SetVolume(std::string_view name, float volumeMul, double now);
    void SetMuted(std::string_view name, bool muted);
    void Flush(double now);
    // When Flush next has something to send; none: nothing waits.
    std::optional<double> NextSendTime() const;
    // Volume requests sent so far (benchmarks and tests).
    std::uint64_t VolumeRequestsSent() const { return volumeRequestsSent_; }

private:
    Input* FindMutable(std::string_view name);
    void ReadReply(std::string_view id, const boost::json::object& reply);
    bool ReadEvent5(const boost::json::object& d);
    bool ReadEvent4(std::string_view type, const boost::json::object& event);
    void AddInput(std::size_t candidate, float volumeMul, std::optional<bool> muted);
    void SendVolume(const std::string& name, float volumeMul);
    bool JustSent(const std::string& name) const;

    Send send_;
    bool v5_ = false;
    std::uint64_t generation_ = 0;         // which listing a reply belongs to
    std::vector<std::string> candidates_;  // inputs OBS listed, in its order
    std::vector<std::size_t> order_;       // the candidate index of each input in inputs_
    std::vector<Input> inputs_;
    std::map<std::string, float, std::less<>> pendingVolumes_;
    double lastSend_ = -1e9;
    double now_ = 0;  // of the message being read
    std::map<std::string, double, std::less<>> sentAt_;
    std::uint64_t listRevision_ = 0, stateRevision_ = 0, meterRevision_ = 0;
    std::uint64_t volumeRequestsSent_ = 0;
};

}  // namespace tally
