/*
 * Turns a received JSON message into an ObsEvent and an ObsEvent into changes of an OBSStats
 * record. Read chooses the protocol by the presence of "op"; Read4 and Read5 then compare the
 * event's type text and let small helpers check the members and build the event, passing types
 * they do not know to the studio readers. Apply writes the event into the record it is given and
 * reports in an ObsEventEffect whether anything changed and which lists should be requested again.
 * Nothing is remembered between calls, so the outcome depends only on the event and the record.
 */
#include "link/ObsEvents.h"

#include <array>
#include <string_view>

#include "link/JsonRead.h"

namespace tally {

namespace {

using boost::json::object;
using Kind = ObsEvent::Kind;

ObsEvent Named(Kind kind, std::optional<std::string> name) {
    return ObsEvent{kind, std::move(name), std::nullopt, false};
}

// An event whose needed members are missing or of another type reads as nothing.
std::optional<ObsEvent> WithName(Kind kind, const object& data, std::string_view key) {
    auto name = json_read::Text(data, key);
    if (!name) return std::nullopt;
    return Named(kind, std::move(name));
}

// The flag must be present as a boolean: reading a missing one as false would show a muted input
// as live.
std::optional<ObsEvent> Muted(const object& data, std::string_view nameKey,
                              std::string_view mutedKey) {
    auto name = json_read::Text(data, nameKey);
    const auto* muted = data.if_contains(mutedKey);
    if (!name || !muted || !muted->is_bool()) return std::nullopt;
    return ObsEvent{Kind::InputMuted, std::move(name), std::nullopt, muted->get_bool()};
}

// Both names are required. Apply looks for fields equal to `oldName`, and an empty optional equals
// every unset source, so an event without the old name would put the new name into unused slots.
std::optional<ObsEvent> Renamed(Kind kind, const object& data, std::string_view oldKey,
                                std::string_view newKey) {
    auto oldName = json_read::Text(data, oldKey);
    auto name = json_read::Text(data, newKey);
    if (!oldName || !name) return std::nullopt;
    return ObsEvent{kind, std::move(name), std::move(oldName), false};
}

ObsEvent Output(Kind kind, bool running) {
    return ObsEvent{kind, std::nullopt, std::nullopt, running};
}

// 5.x output states; STARTING and STOPPING change nothing the screen shows. A paused recording
// is still a recording (its "outputActive" is false, so the state is read instead).
std::optional<ObsEvent> OutputState(Kind kind, const object& data, bool pauses) {
    // `pauses` is true only for the record output. For it, PAUSED and RESUMED change the kind to
    // RecordPaused, so Apply leaves the running flag alone; for a stream the same states read as
    // nothing.
    auto state = json_read::Text(data, "outputState");
    if (!state) return std::nullopt;
    if (*state == "OBS_WEBSOCKET_OUTPUT_STARTED") return Output(kind, true);
    if (*state == "OBS_WEBSOCKET_OUTPUT_STOPPED") return Output(kind, false);
    if (pauses && *state == "OBS_WEBSOCKET_OUTPUT_PAUSED") return Output(Kind::RecordPaused, true);
    if (pauses && *state == "OBS_WEBSOCKET_OUTPUT_RESUMED")
        return Output(Kind::RecordPaused, false);
    return std::nullopt;
}

// 4.x source events name a scene or an input by "sourceType".
std::optional<Kind> SourceKind(const object& e, Kind scene, Kind input) {
    auto type = json_read::Text(e, "sourceType");
    // A missing "sourceType" is an empty optional, which equals neither text, so it ends as
    // nothing just like an unlisted type.
    if (type == "scene") return scene;
    if (type == "input") return input;
    return std::nullopt;
}

// The source fields of the record, with their mute flags, in the order replies match them.
std::array<std::pair<std::optional<std::string>*, bool*>, 5> Sources(OBSStats& s) {
    // The pairs hold pointers into `s`, so writing through them changes the record itself, and
    // they must not outlive it.
    return {{{&s.mic1, &s.mic1Mute},
             {&s.mic2, &s.mic2Mute},
             {&s.mic3, &s.mic3Mute},
             {&s.desktopAudio1, &s.desktopAudio1Mute},
             {&s.desktopAudio2, &s.desktopAudio2Mute}}};
}

}  // namespace

std::optional<ObsEvent> ObsEvents::Read4(const object& e) {
    // A message with an identifier is a reply to a request, so it is turned away before its other
    // members are looked at.
    if (e.contains("message-id")) return std::nullopt;
    auto type = json_read::Text(e, "update-type");
    if (!type) return std::nullopt;
    const std::string_view t = *type;
    if (t == "SwitchScenes") return WithName(Kind::SceneSwitched, e, "scene-name");
    if (t == "SourceMuteStateChanged") return Muted(e, "sourceName", "muted");
    if (t == "StreamStarted") return Output(Kind::StreamOutput, true);
    if (t == "StreamStopped") return Output(Kind::StreamOutput, false);
    if (t == "RecordingStarted") return Output(Kind::RecordOutput, true);
    if (t == "RecordingStopped") return Output(Kind::RecordOutput, false);
    if (t == "ScenesChanged") return Named(Kind::ScenesChanged, std::nullopt);
    if (t == "SceneCollectionChanged") return Named(Kind::CollectionChanged, std::nullopt);
    // One 4.x event type covers scenes and inputs, so the source type decides which list is stale:
    // a created "scene" gives ScenesChanged, a created "input" gives InputsChanged.
    if (t == "SourceCreated" || t == "SourceDestroyed") {
        auto kind = SourceKind(e, Kind::ScenesChanged, Kind::InputsChanged);
        if (!kind) return std::nullopt;
        return Named(*kind, std::nullopt);
    }
    if (t == "SourceRenamed") {
        auto kind = SourceKind(e, Kind::SceneRenamed, Kind::InputRenamed);
        if (!kind) return std::nullopt;
        return Renamed(*kind, e, "previousName", "newName");
    }
    if (t == "Exiting") return Named(Kind::Exiting, std::nullopt);
    return ReadStudio4(t, e);
}

std::optional<ObsEvent> ObsEvents::Read5(const object& d) {
    auto type = json_read::Text(d, "eventType");
    if (!type) return std::nullopt;
    // Stands in when "eventData" is missing or not an object. Events that need no members, such as
    // ExitStarted, still read, while those that need a name find none and give nothing.
    static const object kNoData;
    const auto* dataValue = d.if_contains("eventData");
    const object& data = dataValue && dataValue->is_object() ? dataValue->get_object() : kNoData;
    const std::string_view t = *type;
    if (t == "CurrentProgramSceneChanged") return WithName(Kind::SceneSwitched, data, "sceneName");
    if (t == "InputMuteStateChanged") return Muted(data, "inputName", "inputMuted");
    if (t == "StreamStateChanged") return OutputState(Kind::StreamOutput, data, false);
    if (t == "RecordStateChanged") return OutputState(Kind::RecordOutput, data, true);
    if (t == "SceneListChanged" || t == "SceneCreated" || t == "SceneRemoved")
        return Named(Kind::ScenesChanged, std::nullopt);
    if (t == "CurrentSceneCollectionChanged") return Named(Kind::CollectionChanged, std::nullopt);
    if (t == "SceneNameChanged")
        return Renamed(Kind::SceneRenamed, data, "oldSceneName", "sceneName");
    if (t == "InputCreated" || t == "InputRemoved") return Named(Kind::InputsChanged, std::nullopt);
    if (t == "InputNameChanged")
        return Renamed(Kind::InputRenamed, data, "oldInputName", "inputName");
    if (t == "ExitStarted") return Named(Kind::Exiting, std::nullopt);
    return ReadStudio5(t, data);
}

// Once "op" is present the message is never tried as 4.x: op 7, or op 5 without an object in "d",
// gives nothing. The is_int64 test has to come before get_int64.
std::optional<ObsEvent> ObsEvents::Read(const object& message) {
    if (const auto* op = message.if_contains("op")) {
        const auto* d = message.if_contains("d");
        if (!op->is_int64() || op->get_int64() != 5 || !d || !d->is_object()) return std::nullopt;
        return Read5(d->get_object());
    }
    return Read4(message);
}

// Changes `stats` in place; the effect only reports what was done and what to ask for, and sends
// nothing itself.
ObsEventEffect ObsEvents::Apply(const ObsEvent& event, OBSStats& stats) {
    ObsEventEffect effect;
    // Writes only when the value differs, so an event that repeats the known state leaves
    // `changed` false. `value` is taken by copy because it is moved into the field, while the
    // event is const.
    auto set = [&effect](auto& field, auto value) {
        if (field == value) return;
        field = std::move(value);
        effect.changed = true;
    };
    switch (event.kind) {
        case Kind::SceneSwitched:
            set(stats.currentScene, event.name);
            break;
        case Kind::InputMuted:
            // As a mute reply: the first source of that name.
            for (auto [source, flag] : Sources(stats)) {
                if (*source == event.name) {
                    set(*flag, event.flag);
                    // Leaves only the loop, so a second source of the same name keeps its flag. A
                    // name that matches no source changes nothing.
                    break;
                }
            }
            break;
        case Kind::StreamOutput:
        case Kind::RecordOutput: {
            const bool stream = event.kind == Kind::StreamOutput;
            // A reference into the record, which must still hold the old state when the timecode
            // is decided; that is why it is set after it. A start event while `running` is false
            // resets "00:12:30" to "00:00:00", but a repeated start while it is true keeps
            // "00:12:30". A stop leaves the timecode as it was.
            bool& running = stream ? stats.streaming : stats.recording;
            auto& timecode = stream ? stats.stream_timecode : stats.rec_timecode;
            // The last run's time would show until the next poll: an output that starts now
            // has run for no time at all.
            if (event.flag && !running) set(timecode, std::optional<std::string>("00:00:00"));
            set(running, event.flag);
            // A recording that starts or stops is not paused.
            if (!stream) set(stats.recordingPaused, false);
            break;
        }
        case Kind::ScenesChanged:
            effect.wantsSceneList = true;
            break;
        case Kind::CollectionChanged:
            effect.wantsSceneList = true;
            effect.wantsSpecialSources = true;
            break;
        case Kind::SceneRenamed:
            if (stats.currentScene == event.oldName) set(stats.currentScene, event.name);
            if (stats.scenes) {
                // The edit is made on a copy, so anyone still sharing the old list sees it
                // unchanged. The copy replaces it only if a name matched.
                auto renamed = std::make_shared<SceneList>(*stats.scenes);
                bool any = false;
                for (auto& scene : *renamed) {
                    if (scene != event.oldName) continue;
                    scene = event.name;
                    any = true;
                }
                if (any) {
                    stats.scenes = std::move(renamed);
                    // Set by hand because the new list is stored without going through `set`.
                    effect.changed = true;
                }
            }
            // Requested even when nothing matched, for example while no scene list has been stored
            // yet.
            effect.wantsSceneList = true;
            break;
        case Kind::InputsChanged:
            effect.wantsSpecialSources = true;
            break;
        case Kind::InputRenamed:
            // Unlike the mute case this loop does not stop at the first match: if mic1 and mic2
            // both name "Mic", both take the new name. The mute flags stay as they are.
            for (auto& entry : Sources(stats))
                if (*entry.first == event.oldName) set(*entry.first, event.name);
            effect.wantsSpecialSources = true;
            break;
        case Kind::Exiting:
            effect.exiting = true;
            break;
        case Kind::RecordPaused:
        case Kind::ReplayBuffer:
        case Kind::ReplaySaved:
        case Kind::VirtualCam:
        case Kind::StudioMode:
        case Kind::PreviewScene:
        case Kind::SceneItemShown:
            // The local `set` is not available there, so `effect` is passed along for ApplyStudio
            // to fill in. The switch has no default: a new Kind without a case here would change
            // nothing.
            ApplyStudio(event, stats, effect);
            break;
    }
    return effect;
}

}  // namespace tally
