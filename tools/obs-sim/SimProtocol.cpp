/*
 * Turns the messages of one client into calls on a shared ObsState driven with 4.x requests, and
 * turns its replies and events back into the client's protocol. A 5.x request goes from Receive5
 * through Run5 and, for most types, Run4; the 4.x reply is then mapped to a status and response
 * data. Events raised on the way are collected in the Step in their 4.x form and become 5.x
 * messages only in Event, separately for each client. A 5.x client has to identify first: until
 * then no request is run and Event yields nothing.
 */
#include "SimProtocol.h"

#include <openssl/evp.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <cmath>

#include "SimProtocolStudio.h"
#include "SortedJson.h"

namespace obssim {

namespace json = boost::json;

namespace {

// 5.x event categories (eventSubscriptions bits).
constexpr std::int64_t kGeneral = 1 << 0;
constexpr std::int64_t kScenes = 1 << 2;
constexpr std::int64_t kInputs = 1 << 3;
constexpr std::int64_t kOutputs = 1 << 6;
// Bit 16 (65536) lies above the default mask set in Receive5, which covers bits 0 to 10, so a
// client gets meters only if its eventSubscriptions ask for them.
constexpr std::int64_t kInputVolumeMeters = 1 << 16;

// Every 5.x message leaves through here, with its payload under "d" and the message kind under
// "op": 0 Hello, 2 Identified, 5 Event, 7 RequestResponse, 9 RequestBatchResponse.
std::string Envelope(int op, json::object d) {
    return SortedJson(json::object{{"d", std::move(d)}, {"op", op}});
}

// A member of the wrong type counts as absent, so callers need one null check for both cases. The
// pointer refers into `o` and is valid only while that object lives unchanged.
const json::string* TextMember(const json::object& o, std::string_view key) {
    const auto* v = o.if_contains(key);
    return v && v->is_string() ? &v->get_string() : nullptr;
}

// Runs one 4.x request on the shared state and returns its reply as an object.
json::object Run4(json::object request, ObsState& state, Clock::time_point now,
                  std::vector<std::string>& events) {
    // The id is a fixed filler that never reaches the client: Run5 copies the 5.x requestId into
    // the response itself.
    request["message-id"] = "sim";
    auto result = state.Handle(json::serialize(request), now);
    // Appended rather than assigned, because a batch runs several requests against the same vector
    // and must keep the events of all of them in order.
    events.insert(events.end(), result.events.begin(), result.events.end());
    return json::parse(*result.reply).as_object();
}

// "result" is true for code 100 alone, and the batch loop in Receive5 reads it to detect a
// failure. An empty comment leaves the member out instead of sending an empty string.
json::object Status(int code, std::string_view comment = {}) {
    json::object status{{"code", code}, {"result", code == 100}};
    if (!comment.empty()) status["comment"] = comment;
    return status;
}

// Works from the wording of the 4.x error, so changing an error text in ObsState can change the
// 5.x code. An error ending in "already active" gives 500 and one ending in "not active" gives
// 501, whichever output it names; a text matched by no test ends up as 204.
json::object StatusFrom4(const json::object& reply) {
    if (reply.at("status") == "ok") return Status(100);
    std::string_view error = reply.at("error").as_string();
    if (error.ends_with("already active")) return Status(500);
    if (error.ends_with("not active")) return Status(501);
    if (error == "requested scene does not exist" || error == "specified source doesn't exist")
        return Status(600, "No source was found by the name of the one given.");
    if (error == "missing request parameters")
        return Status(300, "Your request is missing a required field.");
    return Status(204, "Your request type is not valid.");
}

// One 5.x request: {requestType, requestId, requestData?} -> its response object.
json::object Run5(const json::object& request, ObsState& state, Clock::time_point now,
                  std::vector<std::string>& events, std::vector<std::string>& eventsAfter) {
    // The type and id are filled in first so that every return below, early failures included,
    // carries them. A missing or non-string requestType becomes an empty string, while an absent
    // requestId is simply left out.
    json::object response;
    const auto* typeValue = TextMember(request, "requestType");
    std::string type = typeValue ? std::string(*typeValue) : std::string();
    response["requestType"] = type;
    if (const auto* id = request.if_contains("requestId")) response["requestId"] = *id;
    // Stands in when requestData is absent or not an object, so the branches can look up fields
    // without a special case and a required one is then reported as missing.
    static const json::object kNoData;
    const auto* dataValue = request.if_contains("requestData");
    const json::object& data =
        dataValue && dataValue->is_object() ? dataValue->get_object() : kNoData;
    // Sets status 300 and hands back a copy of the response, so a branch can write `return
    // missing(...)` before anything has touched the state. It also serves for fields of the wrong
    // type, such as a number given as inputName.
    auto missing = [&](std::string_view field) {
        response["requestStatus"] =
            Status(300, "Your request is missing the `" + std::string(field) + "` field.");
        return response;
    };
    auto run = [&](json::object request4) { return Run4(std::move(request4), state, now, events); };
    // A branch that reaches the end of the chain must have filled `reply`, since its status is
    // read there; `out` collects the response data and may stay empty.
    json::object out;
    json::object reply;

    if (type == "GetStats") {
        reply = run({{"request-type", "GetStats"}});
        const auto& s = reply.at("stats").as_object();
        out = {{"activeFps", s.at("fps")},
               {"availableDiskSpace", s.at("free-disk-space")},
               {"averageFrameRenderTime", s.at("average-frame-time")},
               {"cpuUsage", s.at("cpu-usage")},
               {"memoryUsage", s.at("memory-usage")},
               {"outputSkippedFrames", s.at("output-skipped-frames")},
               {"outputTotalFrames", s.at("output-total-frames")},
               {"renderSkippedFrames", s.at("render-missed-frames")},
               {"renderTotalFrames", s.at("render-total-frames")}};
    } else if (type == "GetStreamStatus" || type == "GetRecordStatus") {
        // One 4.x reply describes both outputs, so `stream` selects which members are read. The
        // timecode may be absent from the reply and then defaults to zero, but the "streaming" or
        // "recording" flag is required, as at() throws without it.
        reply = run({{"request-type", "GetStreamingStatus"}});
        const bool stream = type == "GetStreamStatus";
        const auto* timecode = reply.if_contains(stream ? "stream-timecode" : "rec-timecode");
        out["outputActive"] = reply.at(stream ? "streaming" : "recording");
        out["outputTimecode"] = timecode ? *timecode : json::value("00:00:00.000");
        const bool active = reply.at(stream ? "streaming" : "recording").as_bool();
        // The byte and frame counts come straight from the state's fields, not from the 4.x reply,
        // and are reported as 0 while the stream is inactive so that figures left from an earlier
        // stream don't show. A recording always reports 0 bytes.
        out["outputBytes"] = stream && active ? static_cast<std::int64_t>(state.streamBytes) : 0;
        out["outputDuration"] = 0;
        if (stream) {
            out["outputCongestion"] = active ? state.dropRatio : 0.0;
            out["outputReconnecting"] = active && state.reconnecting;
            out["outputSkippedFrames"] =
                active ? static_cast<std::int64_t>(state.streamDropped) : 0;
            out["outputTotalFrames"] = active ? static_cast<std::int64_t>(state.streamFrames) : 0;
        } else {
            out["outputPaused"] = reply.at("recording-paused");
        }
    } else if (type == "GetSpecialInputs") {
        reply = run({{"request-type", "GetSpecialSources"}});
        for (std::string key : {"desktop1", "desktop2", "mic1", "mic2", "mic3", "mic4"}) {
            // Inserts a dash before the final digit to get the 4.x name: "desktop1" is cut to
            // "desktop", then "-" and "1" are added, giving "desktop-1". Slots missing from the
            // reply are sent as null rather than dropped, so the client finds all six keys.
            std::string key4 = key.substr(0, key.size() - 1) + "-" + key.back();
            const auto* name = reply.if_contains(key4);
            out[key] = name ? *name : json::value(nullptr);
        }
    } else if (type == "GetInputMute" || type == "SetInputMute") {
        const auto* name = TextMember(data, "inputName");
        if (!name) return missing("inputName");
        json::object request4{{"request-type", type == "GetInputMute" ? "GetMute" : "SetMute"},
                              {"source", *name}};
        if (type == "SetInputMute") {
            // The value must be a real JSON boolean: 1 or "true" is answered as a missing field
            // and the mute state is left alone.
            const auto* muted = data.if_contains("inputMuted");
            if (!muted || !muted->is_bool()) return missing("inputMuted");
            request4["mute"] = *muted;
        }
        reply = run(std::move(request4));
        if (type == "GetInputMute" && reply.at("status") == "ok")
            out["inputMuted"] = reply.at("muted");
    } else if (type == "GetInputList") {
        reply = run({{"request-type", "GetSourcesList"}});
        // Only sources of type "input" are listed. The 4.x typeId serves for both kind members, so
        // the versioned and unversioned kinds are equal here.
        json::array inputs;
        for (const auto& source : reply.at("sources").as_array())
            if (source.at("type") == "input")
                inputs.push_back(json::object{{"inputKind", source.at("typeId")},
                                              {"inputName", source.at("name")},
                                              {"unversionedInputKind", source.at("typeId")}});
        out["inputs"] = std::move(inputs);
    } else if (type == "GetInputVolume" || type == "SetInputVolume") {
        const auto* name = TextMember(data, "inputName");
        if (!name) return missing("inputName");
        json::object request4{
            {"request-type", type == "GetInputVolume" ? "GetVolume" : "SetVolume"},
            {"source", *name}};
        if (type == "SetInputVolume") {
            // Only the multiplier form is accepted; a request that gives its volume under another
            // field name gets status 300.
            const auto* mul = data.if_contains("inputVolumeMul");
            if (!mul || !mul->is_number()) return missing("inputVolumeMul");
            request4["volume"] = *mul;
        }
        reply = run(std::move(request4));
        // Has to be tested before the shared mapping at the end, because StatusFrom4 has no case
        // for this text and would answer 204, telling the client that the request type itself is
        // invalid.
        if (reply.at("status") == "error" && reply.at("error") == "source has no audio") {
            response["requestStatus"] = Status(604, "The specified input does not support audio.");
            return response;
        }
        if (type == "GetInputVolume" && reply.at("status") == "ok") {
            const double mul = reply.at("volume").to_number<double>();
            out["inputVolumeMul"] = mul;
            // Converts the multiplier to decibels: 1.0 gives 0 dB and 0.5 about -6.02 dB. Zero
            // would give minus infinity, which JSON cannot express, so -100 is sent.
            // InputVolumeChanged in Event5 uses the same formula, and the two should stay alike.
            out["inputVolumeDb"] = mul > 0 ? 20 * std::log10(mul) : -100.0;
        }
    } else if (type == "GetSourceScreenshot") {
        const auto* name = TextMember(data, "sourceName");
        if (!name) return missing("sourceName");
        const auto* width = data.if_contains("imageWidth");
        json::object request4{{"request-type", "TakeSourceScreenshot"}, {"sourceName", *name}};
        // The width is passed on only when the client gave one, and without a type check, so
        // judging its value is left to the state.
        if (width) request4["width"] = *width;
        reply = run(std::move(request4));
        if (reply.at("status") == "ok") out["imageData"] = reply.at("img");
    } else if (type == "GetSceneList") {
        reply = run({{"request-type", "GetSceneList"}});
        // With 4.x scenes A, B, C the result is C at index 0, B at 1 and A at 2. SceneListChanged
        // in Event5 reverses its list the same way, and both must agree or a client's indexes
        // would shift after an event.
        const auto& scenes4 = reply.at("scenes").as_array();
        json::array scenes;
        // Bottom-up, as the 5.x server lists them: index 0 is the last scene of OBS's list.
        for (std::size_t i = 0; i < scenes4.size(); ++i)
            scenes.push_back(json::object{
                {"sceneIndex", i}, {"sceneName", scenes4[scenes4.size() - 1 - i].at("name")}});
        out["currentProgramSceneName"] = reply.at("current-scene");
        out["currentPreviewSceneName"] = nullptr;
        out["scenes"] = std::move(scenes);
    } else if (type == "SetCurrentProgramScene") {
        const auto* name = TextMember(data, "sceneName");
        if (!name) return missing("sceneName");
        reply = run({{"request-type", "SetCurrentScene"}, {"scene-name", *name}});
    } else if (type == "StartStream" || type == "StopStream" || type == "StartRecord" ||
               type == "StopRecord") {
        reply = run({{"request-type", type + "ing"}});  // StartStream -> StartStreaming, ...
    } else if (type == "GetVersion") {
        // Answered without consulting the state; the made-up "ok" reply is there for the status
        // mapping at the end.
        reply = json::object{{"status", "ok"}};
        out = {{"obsVersion", "29.0.2"},
               {"obsWebSocketVersion", "5.1.0"},
               {"rpcVersion", 1},
               {"availableRequests",
                json::array{"GetVersion", "GetStats", "GetStreamStatus", "GetRecordStatus",
                            "GetSpecialInputs", "GetInputMute", "SetInputMute", "GetSceneList",
                            "SetCurrentProgramScene", "StartStream", "StopStream", "StartRecord",
                            "StopRecord"}},
               {"platform", "obs-sim"}};
    } else if (auto studio = RunStudio5(type, data, state, now, events, eventsAfter)) {
        // The studio result already holds its own 5.x status and data, so it is merged into the
        // response and returned at once. Falling through would fail, because `reply` is still
        // empty and has no "status".
        for (const auto& member : *studio) response[member.key()] = member.value();
        return response;
    } else {
        response["requestStatus"] = Status(204, "Your request type is not valid.");
        return response;
    }
    // Common ending for the branches that went through a 4.x reply. Data is attached only on
    // success and only if there is some, so SetInputMute answers with a status and no
    // responseData.
    response["requestStatus"] = StatusFrom4(reply);
    if (reply.at("status") == "ok" && !out.empty()) response["responseData"] = std::move(out);
    return response;
}

// The 5.x event for a 4.x one, with the category it belongs to.
std::optional<std::pair<std::int64_t, json::object>> Event5(const json::object& e) {
    // Yields nothing without a string "update-type". The cases below read the members they need
    // with at(), which throws if one is absent, so a known event must arrive complete.
    const auto* type = TextMember(e, "update-type");
    if (!type) return std::nullopt;
    std::string_view t = *type;
    auto state = [](std::string_view s) { return "OBS_WEBSOCKET_OUTPUT_" + std::string(s); };
    // Builds stream and record events alike: StreamStarted gives outputActive true with
    // OBS_WEBSOCKET_OUTPUT_STARTED. The flag is given separately from the state name because
    // STARTING and STOPPING both count as inactive.
    auto output = [&](std::string_view name, bool active, std::string_view s) {
        return std::make_pair(
            kOutputs,
            json::object{{"eventType", name},
                         {"eventData", {{"outputActive", active}, {"outputState", state(s)}}}});
    };
    if (t == "SwitchScenes")
        return std::make_pair(kScenes,
                              json::object{{"eventType", "CurrentProgramSceneChanged"},
                                           {"eventData", {{"sceneName", e.at("scene-name")}}}});
    if (t == "SourceMuteStateChanged")
        return std::make_pair(
            kInputs,
            json::object{
                {"eventType", "InputMuteStateChanged"},
                {"eventData", {{"inputName", e.at("sourceName")}, {"inputMuted", e.at("muted")}}}});
    if (t == "SourceVolumeChanged") {
        const double mul = e.at("volume").to_number<double>();
        return std::make_pair(
            kInputs, json::object{{"eventType", "InputVolumeChanged"},
                                  {"eventData",
                                   {{"inputName", e.at("sourceName")},
                                    {"inputVolumeDb", mul > 0 ? 20 * std::log10(mul) : -100.0},
                                    {"inputVolumeMul", mul}}}});
    }
    if (t == "InputVolumeMeters")
        return std::make_pair(kInputVolumeMeters,
                              json::object{{"eventType", "InputVolumeMeters"},
                                           {"eventData", {{"inputs", e.at("inputs")}}}});
    if (t == "StreamStarting") return output("StreamStateChanged", false, "STARTING");
    if (t == "StreamStarted") return output("StreamStateChanged", true, "STARTED");
    if (t == "StreamStopping") return output("StreamStateChanged", false, "STOPPING");
    if (t == "StreamStopped") return output("StreamStateChanged", false, "STOPPED");
    if (t == "RecordingStarting") return output("RecordStateChanged", false, "STARTING");
    if (t == "RecordingStarted") return output("RecordStateChanged", true, "STARTED");
    if (t == "RecordingStopping") return output("RecordStateChanged", false, "STOPPING");
    if (t == "RecordingStopped") return output("RecordStateChanged", false, "STOPPED");
    // A paused recording is not "active" to the 5.x server, a resumed one is.
    if (t == "RecordingPaused") return output("RecordStateChanged", false, "PAUSED");
    if (t == "RecordingResumed") return output("RecordStateChanged", true, "RESUMED");
    if (t == "ScenesChanged") {
        // Bottom-up, as GetSceneList.
        json::array scenes;
        // An event without a scene array still produces SceneListChanged, with an empty list. An
        // entry without a name keeps its index and gets a null name, so the positions of the
        // others don't move.
        if (const auto* list = e.if_contains("scenes"); list && list->is_array()) {
            const auto& scenes4 = list->get_array();
            for (std::size_t i = 0; i < scenes4.size(); ++i) {
                const auto& scene = scenes4[scenes4.size() - 1 - i];
                const auto* name =
                    scene.is_object() ? scene.get_object().if_contains("name") : nullptr;
                scenes.push_back(
                    json::object{{"sceneIndex", i}, {"sceneName", name ? *name : json::value()}});
            }
        }
        return std::make_pair(kScenes,
                              json::object{{"eventType", "SceneListChanged"},
                                           {"eventData", {{"scenes", std::move(scenes)}}}});
    }
    if (t == "Exiting")
        return std::make_pair(
            kGeneral, json::object{{"eventType", "ExitStarted"}, {"eventData", json::object{}}});
    // Types not matched above are tried as studio events; an empty result means that 5.x clients
    // get nothing for this event.
    return StudioEvent5(e);
}

}  // namespace

std::string SimProtocol::Base64Sha256(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    // Base64 turns each started group of 3 bytes into 4 characters: the 32-byte digest gives 4 *
    // 11 = 44. EVP_EncodeBlock also writes a closing NUL, which falls on the string's own
    // terminator, and returns the length without it.
    std::string out(4 * ((length + 2) / 3), '\0');
    out.resize(static_cast<std::size_t>(EVP_EncodeBlock(
        reinterpret_cast<unsigned char*>(out.data()), digest, static_cast<int>(length))));
    return out;
}

SimProtocol::SimProtocol(int protocol, std::optional<std::string> password, std::uint32_t seed)
    : protocol_(protocol), password_(std::move(password)), random_(seed) {
    // The salt is drawn before the challenge from the seeded generator, so a given seed reproduces
    // the same pair; swapping the lines would change both. They stay the same for the life of the
    // object.
    salt_ = RandomBase64();
    challenge_ = RandomBase64();
}

std::string SimProtocol::RandomBase64() {
    std::string bytes;
    for (int i = 0; i < 32; ++i) bytes.push_back(static_cast<char>(random_() & 0xff));
    return Base64Sha256(bytes);
}

// The client proves the password by sending base64(sha256(secret + challenge)), where secret is
// base64(sha256(password + salt)). Both lines use this scheme. Without a password set the result
// is false, so callers test password_ first.
bool SimProtocol::CheckAuth(std::string_view answer) const {
    return password_ && answer == Base64Sha256(Base64Sha256(*password_ + salt_) + challenge_);
}

std::vector<std::string> SimProtocol::Greeting() {
    if (!IsV5()) return {};
    json::object d{{"obsWebSocketVersion", "5.1.0"}, {"rpcVersion", 1}};
    // The member is present only when a password is set, which is how a 5.x client learns whether
    // its Identify needs an authentication string.
    if (password_) d["authentication"] = json::object{{"challenge", challenge_}, {"salt", salt_}};
    return {Envelope(0, std::move(d))};
}

SimProtocol::Step SimProtocol::Receive(std::string_view text, ObsState& state,
                                       Clock::time_point now) {
    return IsV5() ? Receive5(text, state, now) : Receive4(text, state, now);
}

SimProtocol::Step SimProtocol::Receive4(std::string_view text, ObsState& state,
                                        Clock::time_point now) {
    Step step;
    json::error_code ec;
    json::value parsed = json::parse(text, ec);
    const json::object* request = !ec && parsed.is_object() ? &parsed.get_object() : nullptr;
    const json::string* type = request ? TextMember(*request, "request-type") : nullptr;
    const json::string* id = request ? TextMember(*request, "message-id") : nullptr;
    // Text that is not a request with a string type and id also goes to the state, even with a
    // password set, so that the state words the error reply. Handle must supply a reply here, as
    // it is dereferenced untested.
    if (!password_ || !type || !id) {
        auto result = state.Handle(text, now);
        step.replies.push_back(*result.reply);
        step.events = std::move(result.events);
        return step;
    }
    // Starts as a success; the failing cases below replace the whole object, so each of them has
    // to put the message-id back for the client to match the answer.
    json::object reply{{"message-id", *id}, {"status", "ok"}};
    if (*type == "GetAuthRequired") {
        reply["authRequired"] = true;
        reply["challenge"] = challenge_;
        reply["salt"] = salt_;
    } else if (*type == "Authenticate") {
        const auto* auth = TextMember(*request, "auth");
        if (!auth) {
            reply = {
                {"message-id", *id}, {"status", "error"}, {"error", "missing request parameters"}};
        } else if (CheckAuth(*auth)) {
            authenticated_ = true;
        } else {
            reply = {{"message-id", *id}, {"status", "error"}, {"error", "Authentication Failed."}};
        }
    } else if (!authenticated_) {
        reply = {{"message-id", *id}, {"status", "error"}, {"error", "Not Authenticated"}};
    } else {
        auto result = state.Handle(text, now);
        step.replies.push_back(*result.reply);
        step.events = std::move(result.events);
        return step;
    }
    step.replies.push_back(SortedJson(reply));
    return step;
}

SimProtocol::Step SimProtocol::Receive5(std::string_view text, ObsState& state,
                                        Clock::time_point now) {
    Step step;
    json::error_code ec;
    json::value parsed = json::parse(text, ec);
    // The checks run from the outside in: valid JSON, then `op` and `d`, then identification. Each
    // failure sets a close code and returns without running a request.
    if (ec || !parsed.is_object()) {
        step.close = Close{4002, "Unable to decode Json"};
        return step;
    }
    const json::object& message = parsed.get_object();
    const auto* op = message.if_contains("op");
    const auto* dValue = message.if_contains("d");
    if (!op || !op->is_int64() || !dValue || !dValue->is_object()) {
        // A top-level "request-type" marks a 4.x client on the 5.x line, which gets its own code
        // and a hint instead of the general complaint about missing members.
        if (message.contains("request-type"))
            step.close =
                Close{4010,
                      "You appear to be attempting to connect with the pre-5.0.0 plugin protocol. "
                      "Check to make sure your client is updated."};
        else
            step.close = Close{4004, "Your request is missing an `op` or `d`."};
        return step;
    }
    const json::object& d = dValue->get_object();
    const std::int64_t code = op->get_int64();
    if (!identified_) {
        if (code != 1) {
            step.close =
                Close{4007, "You attempted to send a non-Identify message while not identified."};
            return step;
        }
        if (password_) {
            const auto* auth = TextMember(d, "authentication");
            if (!auth) {
                step.close =
                    Close{4009,
                          "Your payload's data is missing an `authentication` string, however "
                          "authentication is required."};
                return step;
            }
            if (!CheckAuth(*auth)) {
                step.close = Close{4009, "Authentication failed."};
                return step;
            }
        }
        // Read only after authentication has passed. The default (1 << 11) - 1 is 2047, bits 0 to
        // 10, so scene, input and output events arrive unasked.
        if (const auto* subscriptions = d.if_contains("eventSubscriptions");
            subscriptions && subscriptions->is_int64())
            subscriptions_ = subscriptions->get_int64();
        else
            subscriptions_ =
                (1 << 11) - 1;  // the server's default: every category that is not high-volume
        identified_ = true;
        step.replies.push_back(Envelope(2, {{"negotiatedRpcVersion", 1}}));
        return step;
    }
    if (code == 6) {
        step.replies.push_back(Envelope(7, Run5(d, state, now, step.events, step.eventsAfter)));
    } else if (code == 8) {
        json::array results;
        // With haltOnFailure the failed request's result is still included and the rest are not
        // run: if the second of three fails, the client gets two results. Without it all three
        // run.
        const bool halt = d.contains("haltOnFailure") && d.at("haltOnFailure") == true;
        if (const auto* requests = d.if_contains("requests"); requests && requests->is_array()) {
            for (const auto& request : requests->get_array()) {
                // Entries that are not objects are skipped without a result, so the results can be
                // fewer than the requests and positions may not line up.
                if (!request.is_object()) continue;
                json::object result =
                    Run5(request.get_object(), state, now, step.events, step.eventsAfter);
                // Relies on each path through Run5 setting "requestStatus", the studio one
                // included; at() throws if it is absent.
                const bool failed = result.at("requestStatus").at("result") == false;
                results.push_back(std::move(result));
                if (failed && halt) break;
            }
        }
        json::object response{{"results", std::move(results)}};
        if (const auto* id = d.if_contains("requestId")) response["requestId"] = *id;
        step.replies.push_back(Envelope(9, std::move(response)));
    } else if (code == 3) {
        // Lets an identified client change its subscriptions. Unlike Identify, leaving the field
        // out keeps the current mask rather than restoring the default.
        if (const auto* subscriptions = d.if_contains("eventSubscriptions");
            subscriptions && subscriptions->is_int64())
            subscriptions_ = subscriptions->get_int64();
        step.replies.push_back(Envelope(2, {{"negotiatedRpcVersion", 1}}));
    } else {
        step.close = Close{4006, "The specified `op` was invalid or missing."};
    }
    return step;
}

std::optional<std::string> SimProtocol::Event(const std::string& event4) const {
    // 4.x clients get the text unchanged, except for events that Only5 picks out, which are
    // withheld from them.
    if (!IsV5()) return Only5(event4) ? std::nullopt : std::optional<std::string>(event4);
    if (!identified_) return std::nullopt;
    json::error_code ec;
    json::value parsed = json::parse(event4, ec);
    if (ec || !parsed.is_object()) return std::nullopt;
    auto event = Event5(parsed.get_object());
    // Under the default mask 2047 a mute change (category 8) passes, since 2047 & 8 is 8, while
    // meters (65536) give 0 and are dropped. A mask of 0 blocks every event.
    if (!event || !(subscriptions_ & event->first)) return std::nullopt;
    event->second["eventIntent"] = event->first;
    return Envelope(5, std::move(event->second));
}

}  // namespace obssim
