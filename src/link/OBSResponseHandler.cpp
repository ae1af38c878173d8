/*
 * Copies 4.x replies into the caller's OBSStats. The text overload parses and hands the object to
 * the other overload, which picks a handler by message-id; ids it doesn't know go to
 * StudioReplies. The handlers depend on each other through the record: the "ssources" reply stores
 * the audio source names, and the "getmute" replies it prompts are then matched against those
 * names.
 */
#include "link/OBSResponseHandler.h"

#include <boost/json/parse.hpp>

#include "link/JsonRead.h"
#include "link/ServerText.h"
#include "link/StudioReplies.h"

namespace tally {

namespace {

using boost::json::object;

// A timecode "HH:MM:SS.mmm" is shown without its milliseconds; an absent or empty one keeps
// the last value. Timecodes are only ever shown, so the record keeps no more than is shown.
void SetTimecode(std::optional<std::string>& field, const object& reply, std::string_view key) {
    const auto* v = reply.if_contains(key);
    if (!v || !v->is_string() || v->get_string().empty()) return;
    std::string_view text = v->get_string();
    // "01:02:03.456" has its dot at index 8, so "01:02:03" is kept. Without a dot, find returns
    // npos and substr takes the whole text.
    field = server_text::Cut(text.substr(0, text.find('.')));
}

// The figures sit one level down, in "stats". If that object is missing, the static empty one
// takes its place, so both fields are still overwritten, as with absent members, instead of
// keeping old figures.
void HandleStats(const object& reply, OBSStats& stats) {
    static const object empty;
    const auto* inner = reply.if_contains("stats");
    const object& o = inner && inner->is_object() ? inner->get_object() : empty;
    stats.cpu_usage = json_read::Float(o, "cpu-usage");
    stats.fps = json_read::Float(o, "fps");
}

void HandleStreamingStatus(const object& reply, OBSStats& stats) {
    stats.streaming = json_read::Bool(reply, "streaming");
    stats.recording = json_read::Bool(reply, "recording");
    stats.recordingPaused = json_read::Bool(reply, "recording-paused");
    // The flags above are overwritten by each reply, but a reply without a timecode leaves the old
    // one, so the last time stays in the record after an output stops.
    SetTimecode(stats.rec_timecode, reply, "rec-timecode");
    SetTimecode(stats.stream_timecode, reply, "stream-timecode");
}

void HandleSpecialSources(const object& reply, OBSStats& stats,
                          const OBSResponseHandler::RequestAudioMute& ask) {
    stats.mic1 = json_read::Text(reply, "mic-1");
    stats.mic2 = json_read::Text(reply, "mic-2");
    stats.mic3 = json_read::Text(reply, "mic-3");
    stats.desktopAudio1 = json_read::Text(reply, "desktop-1");
    stats.desktopAudio2 = json_read::Text(reply, "desktop-2");
    // All five names are stored before the first question goes out, because the answers are
    // matched by name in HandleMute. The mute flags keep their old values until then.
    if (!ask) return;
    for (const auto* name :
         {&stats.mic1, &stats.mic2, &stats.mic3, &stats.desktopAudio1, &stats.desktopAudio2})
        if (name->has_value() && !(*name)->empty()) ask(*name);
}

void HandleMute(const object& reply, OBSStats& stats) {
    const auto name = json_read::Text(reply, "name");
    const bool muted = json_read::Bool(reply, "muted");
    std::pair<const std::optional<std::string>*, bool*> fields[] = {
        {&stats.mic1, &stats.mic1Mute},
        {&stats.mic2, &stats.mic2Mute},
        {&stats.mic3, &stats.mic3Mute},
        {&stats.desktopAudio1, &stats.desktopAudio1Mute},
        {&stats.desktopAudio2, &stats.desktopAudio2Mute},
    };
    // The first source with this name takes the flag and ends the search; a name that matches none
    // changes nothing.
    for (auto [source, flag] : fields) {
        // Absent equals absent: an error reply (no "name") sets the first unnamed source.
        if (*source == name) {
            *flag = muted;
            return;
        }
    }
}

void HandleSceneList(const object& reply, OBSStats& stats) {
    stats.currentScene = json_read::Text(reply, "current-scene");
    auto scenes = std::make_shared<SceneList>();
    if (const auto* list = reply.if_contains("scenes"); list && list->is_array()) {
        scenes->reserve(list->get_array().size());
        for (const auto& entry : list->get_array()) {
            if (entry.is_object())
                scenes->push_back(json_read::Text(entry.get_object(), "name"));
            else
                scenes->push_back(std::nullopt);
        }
    }
    // A reply without "scenes" stores an empty list, not null, which would mean absent. Older
    // copies of the record keep the list they point to.
    stats.scenes = std::move(scenes);
    StudioReplies::SceneListSources(reply, stats);
}

}  // namespace

void OBSResponseHandler::Handle(std::string_view message, OBSStats& stats,
                                const RequestAudioMute& requestAudioMute, Log* log) {
    boost::json::error_code ec;
    boost::json::value parsed = boost::json::parse(message, ec);
    // Thrown before any handler runs, so the record is untouched.
    if (ec) throw InvalidJsonError();
    if (!parsed.is_object()) return;  // JSON, but no member can match
    Handle(parsed.get_object(), stats, requestAudioMute, log);
}

void OBSResponseHandler::Handle(const object& reply, OBSStats& stats,
                                const RequestAudioMute& requestAudioMute, Log* log) {
    const auto* id = reply.if_contains("message-id");
    if (!id || !id->is_string()) return;
    std::string_view key = id->get_string();
    if (key == "stats")
        HandleStats(reply, stats);
    else if (key == "sstats")
        HandleStreamingStatus(reply, stats);
    else if (key == "ssources")
        HandleSpecialSources(reply, stats, requestAudioMute);
    else if (key == "getmute")
        HandleMute(reply, stats);
    else if (key == "slist")
        HandleSceneList(reply, stats);
    else
        StudioReplies::Handle(key, reply, stats, log);
}

}  // namespace tally
