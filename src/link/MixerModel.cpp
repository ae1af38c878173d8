/*
 * Mirrors the audio inputs of OBS, with their volume, mute state and meter levels, from JSON
 * messages, and sends changes back through send_. Begin asks for the list; its reply fills
 * candidates_ and leads to one volume request per name, and an answer with a numeric volume makes
 * that name an input. Later events update the inputs, or call Begin again when the set of names
 * changes. Volumes set here wait in pendingVolumes_ until Flush may send them. The revision
 * counters show what changed, and all times passed in must come from one clock.
 */
#include "link/MixerModel.h"

#include <algorithm>
#include <boost/json/parse.hpp>
#include <charconv>

#include "link/JsonRead.h"
#include "link/JsonWriter.h"

namespace tally {

namespace json = boost::json;

namespace {

constexpr std::string_view kListId = "tally-mixer-list-";
constexpr std::string_view kVolumeId = "tally-mixer-volume-";
constexpr std::string_view kMuteId = "tally-mixer-mute-";

// Cuts only at a UTF-8 character boundary. name[end] is the first byte dropped; while it is a
// continuation byte, end moves back, so a character that straddles the limit goes as a whole.
std::string Cut(std::string name) {
    if (name.size() <= MixerModel::kMaxNameBytes) return name;
    std::size_t end = MixerModel::kMaxNameBytes;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    name.resize(end);
    return name;
}

// "<prefix><generation>" or "<prefix><generation>-<index>".
bool ParseId(std::string_view id, std::string_view prefix, std::uint64_t& generation,
             std::size_t* index) {
    // With a null index the id must end after the generation; otherwise a "-" and an index must
    // follow, and nothing else. With kVolumeId, tally-mixer-volume-3-12 gives generation 3 and
    // index 12. A number too large for its type fails.
    if (!id.starts_with(prefix)) return false;
    id.remove_prefix(prefix.size());
    auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), generation);
    if (ec != std::errc()) return false;
    std::string_view rest(end, id.data() + id.size() - end);
    if (!index) return rest.empty();
    if (!rest.starts_with('-')) return false;
    rest.remove_prefix(1);
    auto [end2, ec2] = std::from_chars(rest.data(), rest.data() + rest.size(), *index);
    return ec2 == std::errc() && end2 == rest.data() + rest.size();
}

const json::object* ObjectMember(const json::object& o, std::string_view key) {
    const auto* v = o.if_contains(key);
    return v && v->is_object() ? &v->get_object() : nullptr;
}
const json::array* ArrayMember(const json::object& o, std::string_view key) {
    const auto* v = o.if_contains(key);
    return v && v->is_array() ? &v->get_array() : nullptr;
}
float ReadLevel(const json::value& v) {
    if (!v.is_number()) return 0;
    json::error_code ec;
    const double d = v.to_number<double>(ec);
    // Negated so that NaN also reads as 0; values above 16 are held at 16.
    return ec || !(d > 0) ? 0.f : static_cast<float>(std::min(d, 16.0));
}

}  // namespace

void MixerModel::Begin(bool v5) {
    v5_ = v5;
    // Replies carry the generation they were asked in, so answers to an earlier list no longer
    // match and are dropped.
    ++generation_;
    candidates_.clear();
    order_.clear();
    inputs_.clear();
    pendingVolumes_.clear();
    ++listRevision_;
    if (!send_) return;
    JsonWriter w;
    w.Text("request-type", v5 ? "GetInputList" : "GetSourcesList");
    w.Text("message-id", std::string(kListId) + std::to_string(generation_));
    send_(w.Finish());
}

// Whatever the other overload acts on holds one of the three substrings tested first: the id of a
// request made here, or an event name with Input or Source in it. An event name without them would
// never reach it.
bool MixerModel::Read(std::string_view message, double now) {
    // Spare the messages that cannot be ours a second parse.
    if (message.find("tally-mixer-") == std::string_view::npos &&
        message.find("Input") == std::string_view::npos &&
        message.find("Source") == std::string_view::npos)
        return false;
    json::error_code ec;
    json::value value = json::parse(message, ec);
    if (ec || !value.is_object()) return false;
    return Read(value.get_object(), now);
}

bool MixerModel::Read(const json::object& message, double now) {
    now_ = now;
    // The result is whether a revision moved, not whether the message was understood: an ignored
    // echo of a volume sent from here gives false.
    const auto before = std::make_tuple(listRevision_, stateRevision_, meterRevision_);
    if (auto id = json_read::Text(message, "message-id")) {
        ReadReply(*id, message);
    } else if (auto type = json_read::Text(message, "update-type")) {
        ReadEvent4(*type, message);
    } else if (const auto* op = message.if_contains("op"); op && *op == 5) {
        if (const auto* d = ObjectMember(message, "d")) ReadEvent5(*d);
    }
    return before != std::make_tuple(listRevision_, stateRevision_, meterRevision_);
}

void MixerModel::ReadReply(std::string_view id, const json::object& reply) {
    const bool ok = json_read::Text(reply, "status") == "ok";
    std::uint64_t generation = 0;
    std::size_t index = 0;
    if (ParseId(id, kListId, generation, nullptr)) {
        if (generation != generation_ || !ok) return;
        candidates_.clear();
        if (const auto* list = ArrayMember(reply, v5_ ? "inputs" : "sources")) {
            for (const auto& item : *list) {
                if (!item.is_object()) continue;
                const auto& o = item.get_object();
                if (!v5_ && json_read::Text(o, "type") != "input") continue;
                auto name = json_read::Text(o, v5_ ? "inputName" : "name");
                if (name) candidates_.push_back(Cut(std::move(*name)));
            }
        }
        // The position in candidates_ goes into the id, as in tally-mixer-volume-2-0, and leads
        // back to the name when the answer comes, so candidates_ must keep its order within a
        // generation.
        for (std::size_t i = 0; i < candidates_.size() && send_; ++i) {
            JsonWriter w;
            if (v5_) {
                w.Text("inputName", candidates_[i]);
                w.Text("request-type", "GetInputVolume");
            } else {
                w.Text("source", candidates_[i]);
                w.Text("request-type", "GetVolume");
            }
            w.Text("message-id",
                   std::string(kVolumeId) + std::to_string(generation_) + "-" + std::to_string(i));
            send_(w.Finish());
        }
    } else if (ParseId(id, kVolumeId, generation, &index)) {
        if (generation != generation_ || !ok || index >= candidates_.size()) return;
        const auto* volume = reply.if_contains(v5_ ? "inputVolumeMul" : "volume");
        if (!volume || !volume->is_number()) return;  // not an audio input
        std::optional<bool> muted;
        // Without v5_ the volume answer carries the mute state too. With it, the state is asked
        // for below, after AddInput, so that the reply finds the input.
        if (!v5_) muted = json_read::Bool(reply, "muted");
        AddInput(index, ReadLevel(*volume), muted);
        if (v5_ && send_) {
            JsonWriter w;
            w.Text("source", candidates_[index]);
            w.Text("request-type", "GetMute");
            w.Text("message-id", std::string(kMuteId) + std::to_string(generation_));
            send_(w.Finish());
        }
    } else if (ParseId(id, kMuteId, generation, nullptr)) {
        if (generation != generation_ || !ok) return;
        auto name = json_read::Text(reply, "name");
        if (Input* input = name ? FindMutable(*name) : nullptr) {
            const bool muted = json_read::Bool(reply, "muted");
            // Counts only a real change, so a reply that confirms the value already held makes
            // Read return false.
            if (input->muted != muted) ++stateRevision_;
            input->muted = muted;
        }
    }
}

// Answers may come in any order, so order_ keeps the candidate positions sorted and inputs_ runs
// parallel to it. With 0 and 3 in order_, candidate 2 goes to offset 1 in both. A second answer
// for the same candidate is ignored.
void MixerModel::AddInput(std::size_t candidate, float volumeMul, std::optional<bool> muted) {
    if (std::find(order_.begin(), order_.end(), candidate) != order_.end()) return;
    auto at = std::upper_bound(order_.begin(), order_.end(), candidate);
    const auto offset = at - order_.begin();
    order_.insert(at, candidate);
    Input input;
    input.name = candidates_[candidate];
    input.volumeMul = volumeMul;
    input.muted = muted.value_or(false);
    inputs_.insert(inputs_.begin() + offset, std::move(input));
    ++listRevision_;
}

// A meter event replaces the levels of the known inputs it names, up to 8 channels each, and moves
// only meterRevision_, so meters do not look like state changes.
bool MixerModel::ReadEvent5(const json::object& d) {
    auto type = json_read::Text(d, "eventType");
    const auto* data = ObjectMember(d, "eventData");
    if (!type || !data) return false;
    if (*type == "InputVolumeMeters") {
        const auto* list = ArrayMember(*data, "inputs");
        if (!list) return false;
        for (const auto& item : *list) {
            if (!item.is_object()) continue;
            auto name = json_read::Text(item.get_object(), "inputName");
            Input* input = name ? FindMutable(*name) : nullptr;
            if (!input) continue;
            input->levels.clear();
            if (const auto* channels = ArrayMember(item.get_object(), "inputLevelsMul")) {
                for (const auto& channel : *channels) {
                    if (!channel.is_array() || input->levels.size() >= 8) continue;
                    const auto& c = channel.get_array();
                    input->levels.push_back({c.size() > 0 ? ReadLevel(c[0]) : 0.f,
                                             c.size() > 1 ? ReadLevel(c[1]) : 0.f});
                }
            }
        }
        ++meterRevision_;
        return true;
    }
    auto name = json_read::Text(*data, "inputName");
    if (*type == "InputVolumeChanged" && name) {
        // A reported volume is ignored for kEchoSeconds after one was sent, so that a late echo
        // does not pull the value back from a newer one.
        if (Input* input = FindMutable(*name);
            input && !JustSent(input->name) && data->contains("inputVolumeMul")) {
            input->volumeMul = ReadLevel(data->at("inputVolumeMul"));
            ++stateRevision_;
        }
    } else if (*type == "InputMuteStateChanged" && name) {
        if (Input* input = FindMutable(*name)) {
            input->muted = json_read::Bool(*data, "inputMuted");
            ++stateRevision_;
        }
    } else if (*type == "InputCreated" || *type == "InputRemoved" || *type == "InputNameChanged") {
        // Begin empties inputs_, so no Input pointer may be used after this.
        Begin(true);
    }
    return true;
}

// Follows the rules of ReadEvent5 for volume, mute and list changes, with other names and with the
// members directly in the event.
bool MixerModel::ReadEvent4(std::string_view type, const json::object& event) {
    auto name = json_read::Text(event, "sourceName");
    if (type == "SourceVolumeChanged" && name) {
        if (Input* input = FindMutable(*name);
            input && !JustSent(input->name) && event.contains("volume")) {
            input->volumeMul = ReadLevel(event.at("volume"));
            ++stateRevision_;
        }
    } else if (type == "SourceMuteStateChanged" && name) {
        if (Input* input = FindMutable(*name)) {
            input->muted = json_read::Bool(event, "muted");
            ++stateRevision_;
        }
    } else if (type == "SourceCreated" || type == "SourceDestroyed" || type == "SourceRenamed") {
        Begin(false);
    }
    return true;
}

// The pointer goes into inputs_ and must not be kept across Begin or AddInput.
const MixerModel::Input* MixerModel::Find(std::string_view name) const {
    auto it = std::find_if(inputs_.begin(), inputs_.end(),
                           [&](const Input& i) { return i.name == name; });
    return it == inputs_.end() ? nullptr : &*it;
}

MixerModel::Input* MixerModel::FindMutable(std::string_view name) {
    return const_cast<Input*>(Find(name));
}

// The new value shows here at once, before OBS has it. pendingVolumes_ holds one value per name,
// so 0.2, 0.5 and 0.7 set soon after a send lead to one request with 0.7, once Flush is called
// again at NextSendTime or later.
void MixerModel::SetVolume(std::string_view name, float volumeMul, double now) {
    Input* input = FindMutable(name);
    if (!input) return;
    input->volumeMul = std::max(0.f, volumeMul);
    ++stateRevision_;
    pendingVolumes_[input->name] = input->volumeMul;
    Flush(now);
}

// Leaves the local state alone: muted changes only when a message from OBS reports it.
void MixerModel::SetMuted(std::string_view name, bool muted) {
    Input* input = FindMutable(name);
    if (!input || !send_) return;
    JsonWriter w;
    w.Text("source", input->name);
    w.Bool("mute", muted);
    w.Text("request-type", "SetMute");
    w.Text("message-id", "tally-mixer-setmute");
    send_(w.Finish());
}

void MixerModel::Flush(double now) {
    if (pendingVolumes_.empty() || now - lastSend_ < kMinSendInterval) return;
    // Set before the loop because SendVolume records it as the send time. One interval covers the
    // whole batch, however many inputs wait.
    lastSend_ = now;
    auto pending = std::move(pendingVolumes_);
    pendingVolumes_.clear();
    for (const auto& [name, volume] : pending) SendVolume(name, volume);
}

std::optional<double> MixerModel::NextSendTime() const {
    if (pendingVolumes_.empty()) return std::nullopt;
    return lastSend_ + kMinSendInterval;
}

// now_ is the time given to the last Read, compared with the Flush time stored in sentAt_.
bool MixerModel::JustSent(const std::string& name) const {
    auto it = sentAt_.find(name);
    return it != sentAt_.end() && now_ - it->second < kEchoSeconds;
}

void MixerModel::SendVolume(const std::string& name, float volumeMul) {
    if (!send_) return;
    sentAt_[name] = lastSend_;
    JsonWriter w;
    if (v5_) {
        w.Text("inputName", name);
        w.Value("inputVolumeMul", static_cast<double>(volumeMul));
        w.Text("request-type", "SetInputVolume");
    } else {
        w.Text("source", name);
        w.Value("volume", static_cast<double>(volumeMul));
        w.Text("request-type", "SetVolume");
    }
    // This id matches none of the prefixes ReadReply knows, so the reply is ignored.
    w.Text("message-id", "tally-mixer-setvolume");
    send_(w.Finish());
    ++volumeRequestsSent_;
}

}  // namespace tally
