#pragma once
// StudioReplies: the replies of the studio controls, by "message-id":
//   "replaystatus"  GetReplayBufferStatus   "isReplayBufferActive"
//   "replaytoggle"  StartStopReplayBuffer   only whether it failed
//   "replaysave"    SaveReplayBuffer        a success counts one saved replay, unless the
//                                           protocol reports the saved file in an event of its
//                                           own ("confirmed-by-event": the 5.x bridge); then
//                                           that event counts it (ObsEvents)
//   "vcamstatus"    GetVirtualCamStatus     "isVirtualCam"
//   "vcamtoggle"    StartStopVirtualCam     only whether it failed
//   "studio"        GetStudioModeStatus     "studio-mode" (off also forgets the preview scene)
//   "preview"       GetPreviewScene         "name" (an error: no preview scene)
//   "sceneitems"    GetSceneItemList        "sceneName", "sceneItems" with "sourceName",
//                                           "itemId" and, where the line reports it, "render"
// and the scene items that a 4.x scene list carries ("sources" with "name", "id" and "render").
// An error reply about the replay buffer or the virtual camera marks it unavailable with
// OBS's words, and the log says so once per new reason; a success clears the mark. UI thread.
#include <boost/json/object.hpp>
#include <string_view>

#include "link/OBSStats.h"

namespace tally {

class Log;

class StudioReplies {
public:
    // True when `messageId` is one of the identifiers above (and the reply was applied).
    static bool Handle(std::string_view messageId, const boost::json::object& reply,
                       OBSStats& stats, Log* log);
    // The items of every scene of a "slist" reply that lists them; other scenes keep theirs.
    static void SceneListSources(const boost::json::object& reply, OBSStats& stats);
};

}  // namespace tally
