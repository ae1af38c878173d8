/*
 * Lets code that speaks the 4.x protocol work with a 5.x server. Request turns a 4.x request into
 * a 5.x envelope and files a Pending under a fresh request id; Response looks that id up, removes
 * the entry and shapes the answer as the 4.x reply the caller expects, with its own message-id.
 * The Pending's kind decides how the data is reshaped. A request that can't be translated is
 * answered on the spot with a 4.x error. Identify builds the answer to the server's hello, and 5.x
 * events pass through unchanged.
 */
#include "link/Obs5Translator.h"

#include <algorithm>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <vector>

#include "link/JsonRead.h"
#include "link/JsonWriter.h"
#include "link/ObsAuthentication.h"

namespace tally {

namespace json = boost::json;

namespace {

// Batch members of a GetStreamingStatus.
constexpr std::string_view kStreamPart = "stream";
constexpr std::string_view kRecordPart = "record";

// Also used for kSpecial below, where the pair holds member names instead of request types.
struct Mapping {
    std::string_view request4;
    std::string_view request5;
};
// 4.x requests without parameters that map one to one.
constexpr Mapping kSimple[] = {
    {"GetStats", "GetStats"},         {"GetSpecialSources", "GetSpecialInputs"},
    {"GetSceneList", "GetSceneList"}, {"StartStreaming", "StartStream"},
    {"StopStreaming", "StopStream"},  {"StartRecording", "StartRecord"},
    {"StopRecording", "StopRecord"},
};

// Holds no message-id, so it also serves when the request could not be parsed or had none.
std::string ErrorReply(std::string_view error) {
    JsonWriter writer;
    writer.Text("error", error);
    writer.Text("status", "error");
    return writer.Finish();
}

// Null both for a missing member and for one of another type. The pointer leads into `o` and is
// valid only as long as that object.
const json::object* ObjectMember(const json::object& o, std::string_view key) {
    const auto* v = o.if_contains(key);
    return v && v->is_object() ? &v->get_object() : nullptr;
}

bool Succeeded(const json::object& status) {
    return json_read::Bool(status, "result");
}

// The 4.x error text for a failed 5.x request, as the 4.x server words the same failure.
std::string ErrorText(std::string_view requestType, const json::object& status) {
    // Compared as read: a server's "code" can be any number, and most do not fit an int.
    const double code = json_read::Number(status, "code");
    auto is = [&](std::string_view type) { return requestType == type; };
    // The same code means different things per request, so the type is checked too: 500 is
    // "streaming already active" for StartStream but "recording already active" for StartRecord.
    // The type is the 5.x name, as Request stored it.
    if (code == 500 && is("StartStream")) return "streaming already active";
    if (code == 501 && is("StopStream")) return "streaming not active";
    if (code == 500 && is("StartRecord")) return "recording already active";
    if (code == 501 && is("StopRecord")) return "recording not active";
    if (code == 600 && is("SetCurrentProgramScene")) return "requested scene does not exist";
    if (code == 600 && (is("GetInputMute") || is("SetInputMute")))
        return "specified source doesn't exist";
    if (code == 204) return "invalid request type";
    if (code == 300 || code == 301) return "missing request parameters";
    // Codes without a 4.x wording use the server's own explanation if it gave one.
    if (auto comment = json_read::Text(status, "comment"); comment && !comment->empty())
        return *comment;
    return "request failed with status " + std::to_string(code);
}

// 4.x special source names and the 5.x special inputs they stand for (5.x has a fourth
// microphone, which 4.x never reported).
constexpr Mapping kSpecial[] = {
    {"desktop-1", "desktop1"}, {"desktop-2", "desktop2"}, {"mic-1", "mic1"},
    {"mic-2", "mic2"},         {"mic-3", "mic3"},
};

}  // namespace

// Both protocol directions wrap their content as {"op": number, "d": {...}}. Text that is not
// JSON, an op that is not an integer or a "d" that is not an object gives no envelope, and the
// caller drops the message.
std::optional<Obs5Translator::Envelope> Obs5Translator::ParseEnvelope(std::string_view text) {
    json::error_code ec;
    json::value value = json::parse(text, ec);
    if (ec || !value.is_object()) return std::nullopt;
    const auto& o = value.get_object();
    const auto* op = o.if_contains("op");
    const auto* d = ObjectMember(o, "d");
    if (!op || !op->is_int64() || !d) return std::nullopt;
    return Envelope{static_cast<int>(op->get_int64()), *d};
}

// The server includes an "authentication" object in its hello only when it wants a password.
bool Obs5Translator::AsksForPassword(const json::object& hello) {
    return ObjectMember(hello, "authentication");
}

std::string Obs5Translator::Identify(const json::object& hello,
                                     const std::optional<std::string>& password) {
    json::object d;
    d["rpcVersion"] = kRpcVersion;
    // The answer is computed from the salt and challenge in this hello, so it fits only the
    // connection that sent it. Without that object the member is left out altogether.
    if (const auto* auth = ObjectMember(hello, "authentication")) {
        d["authentication"] =
            ObsAuthentication(password.value_or(""), json_read::Text(*auth, "salt").value_or(""),
                              json_read::Text(*auth, "challenge").value_or(""));
    }
    d["eventSubscriptions"] = kEventSubscriptions;
    JsonWriter writer;
    writer.Value("op", 1);
    writer.Value("d", d);
    return writer.Finish();
}

// Own numbers are needed because 4.x message-ids repeat: several "getmute" requests can be waiting
// at once, one per audio source, and each must find its own Pending.
std::string Obs5Translator::NextRequestId() {
    return std::to_string(++nextId_);
}

// Exactly one half of the result is set: the first is text to send to OBS, the second a finished
// 4.x reply for the caller, with nothing to send.
Obs5Translator::Outgoing Obs5Translator::Request(std::string_view request) {
    json::error_code ec;
    json::value value = json::parse(request, ec);
    if (ec || !value.is_object()) return {std::nullopt, ErrorReply("invalid JSON payload")};
    const json::object& o = value.get_object();
    auto type = json_read::Text(o, "request-type");
    auto messageId = json_read::Text(o, "message-id");
    if (!type || !messageId) return {std::nullopt, ErrorReply("missing request parameters")};

    // Starts as a plain request under its 4.x type; the branches below replace what differs. The
    // final requestType is sent in a single request and later chooses the error wording.
    Pending pending{Kind::Plain, *messageId, *type, {}};
    json::object data;
    bool hasData = false;
    bool batch = false;
    auto text = [&](std::string_view key) { return json_read::Text(o, key); };

    if (auto simple = std::find_if(std::begin(kSimple), std::end(kSimple),
                                   [&](const Mapping& m) { return m.request4 == *type; });
        simple != std::end(kSimple)) {
        pending.requestType = std::string(simple->request5);
        // The remaining simple requests stay Plain, since their replies need no reshaping.
        if (*type == "GetStats") pending.kind = Kind::Stats;
        if (*type == "GetSpecialSources") pending.kind = Kind::SpecialSources;
        if (*type == "GetSceneList") pending.kind = Kind::Scenes;
    } else if (*type == "GetStreamingStatus") {
        // 4.x reports streaming and recording in one reply, while 5.x has a request for each, so
        // both go out as one batch and BatchReply joins them.
        pending.kind = Kind::StreamingStatus;
        batch = true;
    } else if (*type == "GetMute") {
        auto source = text("source");
        if (!source) return {std::nullopt, ErrorReply("missing request parameters")};
        // The 5.x reply holds only the mute state, so the source name is kept here for Reply to
        // put back; HandleMute finds the source by it.
        pending = Pending{Kind::GetMute, *messageId, "GetInputMute", *source};
        data["inputName"] = *source;
        hasData = true;
    } else if (*type == "SetMute") {
        auto source = text("source");
        const auto* mute = o.if_contains("mute");
        if (!source || !mute || !mute->is_bool())
            return {std::nullopt, ErrorReply("missing request parameters")};
        pending.requestType = "SetInputMute";
        data["inputName"] = *source;
        data["inputMuted"] = mute->get_bool();
        hasData = true;
    } else if (*type == "SetCurrentScene") {
        auto scene = text("scene-name");
        if (!scene) return {std::nullopt, ErrorReply("missing request parameters")};
        pending.requestType = "SetCurrentProgramScene";
        data["sceneName"] = *scene;
        hasData = true;
    } else if (std::string error; StudioRequest(*type, o, pending, data, error)) {
        // StudioRequest has taken this type. An error text means it refused the request, and the
        // reply carries the message-id so that it can be routed; otherwise pending and data are
        // filled in.
        if (!error.empty()) {
            JsonWriter writer;
            writer.Text("error", error);
            writer.Text("message-id", *messageId);
            writer.Text("status", "error");
            return {std::nullopt, writer.Finish()};
        }
        hasData = !data.empty();
    } else {
        // Any other type goes out under its own name with its remaining members as parameters,
        // which lets callers use 5.x requests directly. For instance, "inputName": "Mic" beside
        // the type and id becomes requestData {"inputName": "Mic"}.
        for (const auto& member : o)
            if (member.key() != "request-type" && member.key() != "message-id")
                data[member.key()] = member.value();
        hasData = !data.empty();
    }

    // Drawn only after every check has passed, so a refused request leaves no Pending behind.
    const std::string requestId = NextRequestId();
    json::object d;
    if (batch) {
        d["requestId"] = requestId;
        // Recording status is still wanted when the stream query fails; BatchReply can work with
        // one of the two.
        d["haltOnFailure"] = false;
        // BatchReply tells the results apart by requestType, not by these ids.
        d["requests"] = json::array{
            json::object{{"requestType", "GetStreamStatus"}, {"requestId", kStreamPart}},
            json::object{{"requestType", "GetRecordStatus"}, {"requestId", kRecordPart}}};
    } else {
        d["requestType"] = pending.requestType;
        d["requestId"] = requestId;
        if (hasData) d["requestData"] = std::move(data);
    }
    JsonWriter envelope;
    // In the 5.x protocol, 6 is a single request and 8 a batch.
    envelope.Value("op", batch ? 8 : 6);
    envelope.Value("d", d);
    std::string out = envelope.Finish();
    // Must come after the envelope is built, which reads pending.requestType, and before the text
    // is returned, so that no answer can arrive ahead of its entry.
    pending_.emplace(requestId, std::move(pending));
    return {std::move(out), std::nullopt};
}

// Gives the text to hand on, or nothing for messages that concern no caller, such as handshake
// ones. Events (op 5) keep their 5.x form; 7 is a single response and 9 a batch response.
std::optional<std::string> Obs5Translator::Response(std::string_view message) {
    auto envelope = ParseEnvelope(message);
    if (envelope && envelope->op == 5) return std::string(message);
    if (!envelope || (envelope->op != 7 && envelope->op != 9)) return std::nullopt;
    auto requestId = json_read::Text(envelope->d, "requestId");
    if (!requestId) return std::nullopt;
    auto found = pending_.find(*requestId);
    if (found == pending_.end()) return std::nullopt;
    // Taken out before the reply is built, so each request is answered once; a second response
    // with the same id finds nothing.
    Pending pending = std::move(found->second);
    pending_.erase(found);
    if (envelope->op == 9) return BatchReply(pending, envelope->d);
    // A response without a status is read against this empty object and so counts as failed.
    static const json::object kNoStatus;
    const json::object* status = ObjectMember(envelope->d, "requestStatus");
    return Reply(pending, status ? *status : kNoStatus, ObjectMember(envelope->d, "responseData"));
}

std::string Obs5Translator::Reply(const Pending& pending, const json::object& status,
                                  const json::object* data) {
    json::object reply;
    reply["message-id"] = pending.messageId;
    // Failures of every kind share this form: the message-id lets the reply be routed, but none of
    // the members specific to the kind are present.
    if (!Succeeded(status)) {
        reply["error"] = ErrorText(pending.requestType, status);
        reply["status"] = "error";
        return json::serialize(reply);
    }
    static const json::object kEmpty;
    // Requests that return nothing come without responseData; the empty object lets the cases
    // below read it all the same.
    const json::object& r = data ? *data : kEmpty;
    // Copies a value unchanged, whatever its type. A member the server left out stays out of the
    // 4.x reply too.
    auto copy = [&](json::object& to, std::string_view to4, std::string_view from5) {
        if (const auto* v = r.if_contains(from5)) to[to4] = *v;
    };
    switch (pending.kind) {
        case Kind::Stats: {
            json::object stats;
            copy(stats, "average-frame-time", "averageFrameRenderTime");
            copy(stats, "cpu-usage", "cpuUsage");
            copy(stats, "fps", "activeFps");
            copy(stats, "free-disk-space", "availableDiskSpace");
            copy(stats, "memory-usage", "memoryUsage");
            copy(stats, "output-skipped-frames", "outputSkippedFrames");
            copy(stats, "output-total-frames", "outputTotalFrames");
            copy(stats, "render-missed-frames", "renderSkippedFrames");
            copy(stats, "render-total-frames", "renderTotalFrames");
            reply["stats"] = std::move(stats);
            break;
        }
        case Kind::SpecialSources:
            // Unset special inputs are null in 5.x; they get no member here, which
            // HandleSpecialSources reads as an absent source.
            for (const auto& m : kSpecial)
                if (auto name = json_read::Text(r, m.request5)) reply[m.request4] = *name;
            break;
        case Kind::GetMute:
            reply["muted"] = json_read::Bool(r, "inputMuted");
            reply["name"] = pending.source;
            break;
        case Kind::Scenes: {
            if (auto current = json_read::Text(r, "currentProgramSceneName"))
                reply["current-scene"] = *current;
            struct Scene {
                double index;
                std::size_t position;
                std::optional<std::string> name;
            };
            std::vector<Scene> scenes;
            // One scene without a numeric index turns this off for the whole list, because real
            // indexes can't be ordered against missing ones.
            bool indexed = true;
            if (const auto* list = r.if_contains("scenes"); list && list->is_array()) {
                for (const auto& item : list->get_array()) {
                    static const json::object kNoScene;
                    const json::object& scene = item.is_object() ? item.get_object() : kNoScene;
                    const auto* index = scene.if_contains("sceneIndex");
                    indexed = indexed && index && index->is_number();
                    scenes.push_back({json_read::Number(scene, "sceneIndex"), scenes.size(),
                                      json_read::Text(scene, "sceneName")});
                }
            }
            // 5.x numbers scenes from the bottom of OBS's list; the app shows them top first.
            std::stable_sort(scenes.begin(), scenes.end(),
                             [indexed](const Scene& a, const Scene& b) {
                                 // Indexes 0, 1, 2 for "C", "B", "A" come out as "A", "B", "C".
                                 // Without usable indexes the received order is simply reversed,
                                 // on the view that it also runs from the bottom.
                                 return indexed ? a.index > b.index : a.position > b.position;
                             });
            json::array list;
            for (const auto& scene : scenes) {
                json::object entry;
                // A scene without a name becomes an empty object, which HandleSceneList turns into
                // an empty entry, so later scenes keep their positions.
                if (scene.name) entry["name"] = *scene.name;
                list.push_back(std::move(entry));
            }
            reply["scenes"] = std::move(list);
            break;
        }
        // The data for this kind comes in a batch response, which Response sends to BatchReply
        // instead.
        case Kind::StreamingStatus:
            break;
        case Kind::Plain:
            // The members move to the top level under their 5.x names, beside message-id.
            for (const auto& member : r) reply[member.key()] = member.value();
            break;
        case Kind::ReplayStatus:
        case Kind::VirtualCamStatus:
        case Kind::StudioStatus:
        case Kind::PreviewScene:
        case Kind::SceneItems:
        case Kind::ReplaySave:
            StudioReply(pending, r, reply);
            break;
    }
    // Set last, so a "status" member copied from the data can't replace it.
    reply["status"] = "ok";
    return json::serialize(reply);
}

// Joins the two batch results into one 4.x GetStreamingStatus reply.
std::string Obs5Translator::BatchReply(const Pending& pending, const json::object& d) {
    const json::object* parts[2] = {nullptr, nullptr};
    if (const auto* results = d.if_contains("results"); results && results->is_array()) {
        for (const auto& item : results->get_array()) {
            if (!item.is_object()) continue;
            const auto& result = item.get_object();
            const auto* status = ObjectMember(result, "requestStatus");
            const auto* data = ObjectMember(result, "responseData");
            // A failed result, or one without data, leaves its part null, just as if it had not
            // come.
            if (!status || !Succeeded(*status) || !data) continue;
            auto type = json_read::Text(result, "requestType");
            if (type == "GetStreamStatus") parts[0] = data;
            if (type == "GetRecordStatus") parts[1] = data;
        }
    }
    json::object reply;
    reply["message-id"] = pending.messageId;
    // An error only when both are missing. If just the stream part failed, the reply is still
    // "ok", with streaming false and the recording state as reported.
    if (!parts[0] && !parts[1]) {
        reply["error"] = "streaming and recording status not available";
        reply["status"] = "error";
        return json::serialize(reply);
    }
    static const json::object kEmpty;
    const json::object& stream = parts[0] ? *parts[0] : kEmpty;
    const json::object& record = parts[1] ? *parts[1] : kEmpty;
    const bool streaming = json_read::Bool(stream, "outputActive");
    const bool recording = json_read::Bool(record, "outputActive");
    reply["preview-only"] = false;
    reply["recording"] = recording;
    reply["recording-paused"] = json_read::Bool(record, "outputPaused");
    // As in 4.x, a timecode is reported only while its output runs.
    if (auto timecode = json_read::Text(record, "outputTimecode"); recording && timecode)
        reply["rec-timecode"] = *timecode;
    if (auto timecode = json_read::Text(stream, "outputTimecode"); streaming && timecode)
        reply["stream-timecode"] = *timecode;
    // Stream health, under the names 4.x gives the same figures where it has them.
    if (streaming) {
        // The same 5.x name maps differently here than in the Stats case: outputSkippedFrames of
        // the stream becomes num-dropped-frames, while there it becomes output-skipped-frames.
        auto copy = [&](std::string_view to4, std::string_view from5) {
            if (const auto* v = stream.if_contains(from5)) reply[to4] = *v;
        };
        copy("output-bytes", "outputBytes");
        copy("output-congestion", "outputCongestion");
        copy("output-reconnecting", "outputReconnecting");
        copy("num-dropped-frames", "outputSkippedFrames");
        copy("num-total-frames", "outputTotalFrames");
    }
    reply["status"] = "ok";
    reply["streaming"] = streaming;
    return json::serialize(reply);
}

}  // namespace tally
