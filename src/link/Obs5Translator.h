#pragma once
// Obs5Translator: speaks obs-websocket 5.x on behalf of a session that writes and reads 4.x.
// Each 4.x request becomes its 5.x equivalent under a request id of its own (a 5.x server
// answers out of order, and up to five "GetMute" requests share one 4.x identifier), and each
// 5.x response comes back as the 4.x reply the response handler reads, with the request's
// "message-id". What a request needs to be answered in 4.x (its identifier, the source a mute
// query named) is remembered until its response arrives.
//
//   GetStats            -> GetStats
//   GetStreamingStatus  -> one batch of GetStreamStatus and GetRecordStatus, merged (while
//                          streaming with the stream's bytes, frames, congestion, reconnecting)
//   GetSpecialSources   -> GetSpecialInputs (desktop1 -> "desktop-1", ..., mic3 -> "mic-3")
//   GetMute / SetMute   -> GetInputMute / SetInputMute (the name comes from the request)
//   GetSceneList        -> GetSceneList, scenes in the order OBS's scene list shows them
//                          (top first; 5.x numbers them from the bottom)
//   SetCurrentScene     -> SetCurrentProgramScene
//   Start/StopStreaming -> Start/StopStream; Start/StopRecording -> Start/StopRecord
// The studio controls (Obs5TranslatorStudio.cpp):
//   Pause/ResumeRecording -> Pause/ResumeRecord
//   StartStopReplayBuffer -> ToggleReplayBuffer; SaveReplayBuffer -> SaveReplayBuffer (its
//                            reply says "confirmed-by-event": the ReplayBufferSaved event of
//                            the Outputs subscription tells when the file is written)
//   GetReplayBufferStatus -> GetReplayBufferStatus ("outputActive" -> "isReplayBufferActive")
//   StartStopVirtualCam   -> ToggleVirtualCam
//   GetVirtualCamStatus   -> GetVirtualCamStatus ("outputActive" -> "isVirtualCam")
//   GetStudioModeStatus   -> GetStudioModeEnabled ("studioModeEnabled" -> "studio-mode")
//   Enable/DisableStudioMode -> SetStudioModeEnabled
//   GetPreviewScene       -> GetCurrentPreviewScene ("currentPreviewSceneName" -> "name")
//   SetPreviewScene       -> SetCurrentPreviewScene; TransitionToProgram ->
//                            TriggerStudioModeTransition
//   GetSceneItemList      -> GetSceneItemList ("sceneItemId" -> "itemId", "sceneItemEnabled"
//                            -> "render"; the ids are remembered by scene and source)
//   SetSceneItemRender    -> SetSceneItemEnabled, with the id remembered for that scene and
//                            source (answered here with an error while none is known)
// Any other request type goes out under its own name with its parameters as request data, and
// its response data comes back as members of the reply. Events (op 5) pass through as they
// are, for ObsEvents to read. UI thread only.
#include <boost/json/object.hpp>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tally {

class Obs5Translator {
public:
    static constexpr std::string_view kSubprotocol = "obswebsocket.json";
    static constexpr int kRpcVersion = 1;
    // The event categories asked for in Identify: General (ExitStarted), Config (the scene
    // collection), Scenes, Inputs, Outputs, SceneItems (a source shown or hidden) and Ui (studio
    // mode). Not the high-volume ones.
    static constexpr int kEventSubscriptions = 1 | 2 | 4 | 8 | 64 | 128 | 1024;

    // A 5.x envelope: {"op": N, "d": {...}}.
    struct Envelope {
        int op = -1;
        boost::json::object d;
    };
    static std::optional<Envelope> ParseEnvelope(std::string_view text);

    // The Identify answering a Hello; with Hello's challenge and salt the password is needed.
    static std::string Identify(const boost::json::object& hello,
                                const std::optional<std::string>& password);
    static bool AsksForPassword(const boost::json::object& hello);

    // What to do with one 4.x request: send `toServer`, or hand `reply` straight back (a request
    // that is not JSON or has no identifier is answered here as a 4.x server would, so that
    // nothing a 5.x server cannot read is sent to it).
    struct Outgoing {
        std::optional<std::string> toServer;
        std::optional<std::string> reply;
    };
    Outgoing Request(std::string_view request);

    // The 4.x reply for a 5.x response to one of our requests; an event (op 5) as it came;
    // nothing for responses we did not ask for and for other messages.
    std::optional<std::string> Response(std::string_view message);

    std::size_t PendingCount() const { return pending_.size(); }

private:
    enum class Kind {
        Stats,
        StreamingStatus,
        SpecialSources,
        GetMute,
        Scenes,
        Plain,
        // The studio controls
        ReplayStatus,
        VirtualCamStatus,
        StudioStatus,
        PreviewScene,
        SceneItems,
        ReplaySave,
    };
    struct Pending {
        Kind kind = Kind::Plain;
        std::string messageId;
        std::string requestType;  // the 5.x request type
        std::string source;       // GetMute: the name asked about
    };

    std::string NextRequestId();
    std::string Reply(const Pending& pending, const boost::json::object& status,
                      const boost::json::object* data);
    std::string BatchReply(const Pending& pending, const boost::json::object& d);
    // A studio-control request: fills `pending` and `data`; false when `type` is not one. An
    // `error` set means the request cannot be sent and is answered with it.
    bool StudioRequest(std::string_view type, const boost::json::object& request, Pending& pending,
                       boost::json::object& data, std::string& error) const;
    // The 4.x members of a studio-control response.
    void StudioReply(const Pending& pending, const boost::json::object& data,
                     boost::json::object& reply);

    std::map<std::string, Pending, std::less<>> pending_;
    // Scene item ids by scene, then source, from the GetSceneItemList responses.
    std::map<std::string, std::map<std::string, boost::json::value, std::less<>>, std::less<>>
        sceneItemIds_;
    std::uint64_t nextId_ = 0;
};

}  // namespace tally
