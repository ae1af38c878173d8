#pragma once
// ObsEvents: the one place where OBS's pushed events, on either protocol version, become changes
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
// The studio controls (ObsEventsStudio.cpp):
//   change            4.x                                    5.x
//   recording paused  RecordingPaused / RecordingResumed     RecordStateChanged PAUSED / RESUMED
//   replay buffer     ReplayStarted / ReplayStopped          ReplayBufferStateChanged outputState
//   replay saved      (none: the save's reply confirms it)   ReplayBufferSaved savedReplayPath
//   virtual camera    VirtualCamStarted / VirtualCamStopped  VirtualcamStateChanged outputState
//   studio mode       StudioModeSwitched new-state           StudioModeStateChanged
//                                                            studioModeEnabled
//   preview scene     PreviewSceneChanged scene-name         CurrentPreviewSceneChanged sceneName
//   source shown      SceneItemVisibilityChanged scene-name, SceneItemEnableStateChanged
//                     item-name (item-id), item-visible      sceneName, sceneItemId,
//                                                            sceneItemEnabled
// A 5.x scene item is named by its id alone: the event changes the item of that id in the scene
// items the replies reported (none known: nothing changes until the next poll of them). A 4.x
// one by its id where both sides have one, else the first item of its source, as a request
// names it. A preview scene is kept only in studio mode; studio mode off forgets it. But for the
// pause (every streaming-status poll reports it), each of these changes something only a studio
// button shows, and only what such a button watches is kept current (WatchedBy: the session
// applies the event only then).
//
// Timecodes are never read from events: the 4.x compatibility server stamps every event with a
// "rec-timecode" that means nothing while nothing records. An output that starts shows "00:00:00"
// until the next poll reports its running time. Members of the wrong type or missing make the event
// one that changes nothing. A list change is not applied here (the event's list, where there is
// one, is not the order the polls report): Apply asks for a fresh scene list or special-source
// reply.
#include <boost/json/object.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "link/OBSStats.h"
#include "link/WatchedState.h"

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
        // The studio controls
        RecordPaused,    // flag: paused (paused or resumed, it is a recording)
        ReplayBuffer,    // flag: running
        ReplaySaved,     // the replay buffer wrote a file
        VirtualCam,      // flag: running
        StudioMode,      // flag: on
        PreviewScene,    // name
        SceneItemShown,  // name: the scene; item (4.x) and itemId; flag: visible
    };
    // The first four in the order given; the scene item's members are set afterwards.
    ObsEvent(Kind kind_, std::optional<std::string> name_ = std::nullopt,
             std::optional<std::string> oldName_ = std::nullopt, bool flag_ = false)
        : kind(kind_), name(std::move(name_)), oldName(std::move(oldName_)), flag(flag_) {}
    Kind kind;
    std::optional<std::string> name;
    std::optional<std::string> oldName;
    bool flag = false;
    std::optional<std::string> item;
    std::optional<std::int64_t> itemId;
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

    // What a button must watch for the event's change to be kept; nothing for the changes of
    // the state every poll reports.
    static std::optional<WatchedState> WatchedBy(ObsEvent::Kind kind);

private:
    // The studio controls' events (ObsEventsStudio.cpp); nothing for any other type.
    static std::optional<ObsEvent> ReadStudio4(std::string_view type,
                                               const boost::json::object& message);
    static std::optional<ObsEvent> ReadStudio5(std::string_view type,
                                               const boost::json::object& data);
    static void ApplyStudio(const ObsEvent& event, OBSStats& stats, ObsEventEffect& effect);
};

}  // namespace tally
