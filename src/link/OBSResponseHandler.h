#pragma once
// OBSResponseHandler: copies what the app needs from OBS's replies into OBSStats. Replies are
// routed by "message-id" ("stats", "sstats", "ssources", "getmute", "slist"); anything else,
// event messages without an identifier included, changes nothing. Every message is parsed
// whole. UI thread only.
#include <boost/json/object.hpp>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "link/OBSStats.h"

namespace tally {

class Log;

class InvalidJsonError : public std::runtime_error {
public:
    InvalidJsonError() : std::runtime_error("Invalid JSON string") {}
};

class OBSResponseHandler {
public:
    // Asks OBS for one source's mute state; called for each source a "ssources" reply names.
    using RequestAudioMute = std::function<void(const std::optional<std::string>& sourceName)>;

    // Throws InvalidJsonError when `message` is not JSON; `stats` is then unchanged.
    // `log` hears why OBS refused a studio control (see StudioReplies); null: nobody.
    static void Handle(std::string_view message, OBSStats& stats,
                       const RequestAudioMute& requestAudioMute, Log* log = nullptr);
    // The same for a message already parsed.
    static void Handle(const boost::json::object& reply, OBSStats& stats,
                       const RequestAudioMute& requestAudioMute, Log* log = nullptr);
};

}  // namespace tally
