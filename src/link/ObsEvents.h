#pragma once
// ObsEvents: the one place where OBS's pushed events, on either protocol line, become changes
// of the live state. Each line's event is first read into the same ObsEvent (4.x: a top-level
// "update-type" and its members; 5.x: an op 5 envelope with "eventType" and "eventData"), then
// one Apply makes the change. The polls stay the truth: they overwrite whatever an event set.
//
//   change            4.x                                    5.x
//   scene switched    SwitchScenes scene-name                CurrentProgramSceneChanged sceneName
//   input muted       SourceMuteStateChanged sourceName,     InputMuteStateChanged inputName,
//                     muted                                  inputMuted
//   stream output     StreamStarted / StreamStopped          StreamStateChanged outputState
//   record output     RecordingStarted / Stopped / Paused /  RecordStateChanged outputState
//                     Resumed                                (STARTED, STOPPED, PAUSED, RESUMED)
//   scene list        ScenesChanged, SourceCreated /         SceneListChanged, SceneCreated,
//                     SourceDestroyed of a scene             SceneRemoved
//   collection        SceneCollectionChanged                 CurrentSceneCollectionChanged
//   scene renamed     SourceRenamed of a scene               SceneNameChanged
//   inputs            SourceCreated / SourceDestroyed /      InputCreated, InputRemoved,
//                     SourceRenamed of an input              InputNameChanged
//   OBS quitting      Exiting                                ExitStarted
//
// Timecodes are never read from events: the 4.x compatibility server stamps every event with a
// "rec-timecode" that means nothing while nothing records. An output that starts shows "00:00:00"
// until the next poll reports its running time. Members of the wrong type or missing make the event
// one that changes nothing. A list change is not applied here (the event's list, where there is
// one, is not the order the polls report): Apply asks for a fresh scene list or special-source
// reply.
//
// Studio mode, the replay buffer and the virtual camera (StudioModeSwitched /
// StudioModeStateChanged, PreviewSceneChanged / CurrentPreviewSceneChanged, ReplayStarted /
// ReplayBufferStateChanged, VirtualcamStateChanged) belong in the same two readers and Apply,
// next to the outputs, once the record carries their state.
#include <boost/json/object.hpp>
#include <optional>
#include <string>

#include "link/OBSStats.h"

namespace tally {

struct ObsEvent {
    enum class Kind {
        SceneSwitched,      // name
        InputMuted,         // name, flag
        StreamOutput,       // flag: running
        RecordOutput,       // flag: running
        ScenesChanged,      // the list changed; nothing to read
        CollectionChanged,  // another scene collection: scenes and inputs alike
        SceneRenamed,       // oldName -> name
        InputsChanged,      // an input came or went: the special sources may have changed
        InputRenamed,       // oldName -> name
        Exiting,
    };
    Kind kind;
    std::optional<std::string> name;
    std::optional<std::string> oldName;
    bool flag = false;
};

// What applying an event did, for the session to act on.
struct ObsEventEffect {
    bool changed = false;              // the record changed
    bool wantsSceneList = false;       // ask OBS for the scene list now
    bool wantsSpecialSources = false;  // ask OBS for the special sources (and their mutes) now
    bool exiting = false;              // OBS is shutting down
};

class ObsEvents {
public:
    // A 4.x event: an object with a text "update-type" (and no "message-id"). Nothing for
    // anything else, and for events that change nothing the screen shows.
    static std::optional<ObsEvent> Read4(const boost::json::object& message);
    // A 5.x event: the "d" of an op 5 envelope.
    static std::optional<ObsEvent> Read5(const boost::json::object& d);
    // Either line's event from a whole received message (replies give nothing).
    static std::optional<ObsEvent> Read(const boost::json::object& message);

    static ObsEventEffect Apply(const ObsEvent& event, OBSStats& stats);
};

}  // namespace tally
