/*
 * Keeps a pretend OBS in memory and answers 4.x requests against it. Handle parses a request,
 * reads or changes the fields, and returns a reply plus the events the change causes; requests it
 * does not know itself go to HandleStudio. Tick moves the figures that drift with time, which
 * GetStats, StreamStatusEvent and the timecodes then report. Pictures and audio levels are
 * computed on demand from the clock, the source names and the volumes. The random generator has a
 * fixed seed and is shared by Tick and MetersEvent, so the order of their calls decides the
 * values.
 */
#include "ObsState.h"

#include <algorithm>
#include <boost/json/parse.hpp>
#include <cmath>
#include <cstdio>

#include "SortedJson.h"

namespace obssim {

namespace json = boost::json;

namespace {

// Starts an event with the field that names its kind; callers add the rest and serialize it.
json::object Event(std::string_view type) {
    json::object e;
    e["update-type"] = type;
    return e;
}

}  // namespace

// Besides holding the mute flags, the muted map serves as the register of audio sources: the mute
// and volume requests reject a name that has no entry here. The default lists are already filled
// when this body runs.
ObsState::ObsState() {
    for (const auto& [key, name] : specialSources) muted[name] = false;
    for (const auto& name : audioInputs) muted[name] = false;
}

std::vector<std::string> ObsState::AudioNames() const {
    std::vector<std::string> names;
    for (const auto& [key, name] : specialSources) names.push_back(name);
    // An input that is also listed as a special source appears once, at its special source's
    // place.
    for (const auto& name : audioInputs)
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    return names;
}

namespace {

// Bitwise CRC-32 in the reflected form that PNG chunks use. Screenshot also uses it as a plain
// hash, to turn a source name into a stable color.
std::uint32_t Crc32(std::string_view data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
        crc ^= c;
        // The subtraction turns the low bit into a mask: 1 becomes all ones and applies the
        // polynomial, 0 becomes zero and leaves only the shift.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}
// Writes the highest byte first, as PNG lengths and checksums and the zlib checksum need it:
// 0x01020304 becomes the bytes 01 02 03 04.
void Put32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
}
// The length counts the data alone, while the checksum covers the type and the data. An empty
// chunk such as IEND therefore has length 0 but still carries a checksum over its four type
// letters.
void Chunk(std::string& png, std::string_view type, const std::string& data) {
    Put32(png, static_cast<std::uint32_t>(data.size()));
    std::string body = std::string(type) + data;
    png += body;
    Put32(png, Crc32(body));
}
std::string Base64(const std::string& bytes) {
    static const char* alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to unsigned char keeps bytes of 0x80 and above from being sign-extended over
        // the rest of the 24-bit group.
        std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
        out.push_back(alphabet[(v >> 18) & 63]);
        out.push_back(alphabet[(v >> 12) & 63]);
        // Padding replaces the characters that have no input byte behind them. A last group
        // holding just "M" (0x4D) gives indexes 19 and 16, so "TQ==".
        out.push_back(i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=');
        out.push_back(i + 2 < bytes.size() ? alphabet[v & 63] : '=');
    }
    return out;
}

}  // namespace

// A PNG without compression (stored deflate blocks), so it needs no library: a color per scene
// and a bar that moves with time.
std::string ObsState::Screenshot(const std::string& source, int width,
                                 Clock::time_point now) const {
    // The height follows from the clamped width at 16:9: 320 gives 180 rows, 16 gives 9. The lower
    // limit keeps the picture from being empty for a zero or negative width.
    const int w = std::clamp(width, 16, 320), h = w * 9 / 16;
    const std::uint32_t hash = Crc32(source);
    // Each channel takes its own part of the hash and stays below the 240 of the lit pixels (at
    // most 159, 179 and 209), so the bars stand out on every color.
    const unsigned char r = 40 + hash % 120, g = 60 + (hash >> 8) % 120,
                        b = 90 + (hash >> 16) % 120;
    const double t = std::chrono::duration<double>(now.time_since_epoch()).count();
    // The bar moves 40 pixels a second and wraps at the right edge, so it crosses a 320-pixel
    // picture in 8 seconds.
    const int bar = static_cast<int>(std::fmod(t * 40, w));
    std::string raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < w; ++x) {
            // Lights an upright bar up to 11 pixels wide and three fixed rows below the top third;
            // with 180 rows these are 61 to 63.
            const bool lit = std::abs(x - bar) < 6 || (y > h / 3 && y < h / 3 + 4);
            raw.push_back(static_cast<char>(lit ? 240 : r));
            raw.push_back(static_cast<char>(lit ? 240 : g));
            raw.push_back(static_cast<char>(lit ? 240 : b));
        }
    }
    std::string zlib = "\x78\x01";
    // A stored block holds at most 65535 bytes, so larger pictures are split. At 320 by 180, raw
    // has 180 * (1 + 320 * 3) = 172980 bytes, which makes blocks of 65535, 65535 and 41910.
    for (std::size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        // The block header: a flag that is 1 on the last block only, then the length and its
        // complement, low byte first, unlike the numbers Put32 writes.
        zlib.push_back(at + n >= raw.size() ? 1 : 0);
        zlib.push_back(static_cast<char>(n & 0xFF));
        zlib.push_back(static_cast<char>(n >> 8));
        zlib.push_back(static_cast<char>(~n & 0xFF));
        zlib.push_back(static_cast<char>((~n >> 8) & 0xFF));
        zlib.append(raw, at, n);
    }
    // Adler-32 over the uncompressed bytes, filter bytes included, which closes the zlib stream.
    // The first sum starts at 1 and goes into the low half.
    std::uint32_t a = 1, b2 = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b2 = (b2 + a) % 65521;
    }
    Put32(zlib, (b2 << 16) | a);
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    Put32(header, static_cast<std::uint32_t>(w));
    Put32(header, static_cast<std::uint32_t>(h));
    // The explicit length is needed because the text contains zero bytes, where a plain literal
    // would end.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", zlib);
    Chunk(png, "IEND", "");
    return "data:image/png;base64," + Base64(png);
}

// Gives two channels per audio source, with three levels each. The waves depend on the clock, the
// source's index and the channel, so the meters do not move in step.
std::string ObsState::MetersEvent(Clock::time_point now) {
    json::array inputs;
    const double t = std::chrono::duration<double>(now.time_since_epoch()).count();
    std::uniform_real_distribution<double> noise(0.8, 1.0);
    int i = 0;
    for (const auto& name : AudioNames()) {
        const auto v = volume.find(name);
        // A source without a volume entry plays at 1.0, and a muted one reports zeros. The lookup
        // in muted adds an unmuted entry for a name it does not know yet, which is one reason this
        // method is not const.
        const double gain = (v == volume.end() ? 1.0 : v->second) * (muted[name] ? 0.0 : 1.0);
        json::array channels;
        for (int c = 0; c < 2; ++c) {
            // Before gain the level lies between 0.04 and 0.55: the wave spans 0.05 to 0.55 and
            // the noise takes off up to a fifth.
            const double level = gain * (0.3 + 0.25 * std::sin(t * 3 + i + c)) * noise(random);
            // The second value is capped at 1.0, the third is not. With volume 2.0 a level of 1.0
            // gives 1.0, 1.0 and 1.4.
            channels.push_back(json::array{level, std::min(1.0, level * 1.4), level * 1.4});
        }
        inputs.push_back(
            json::object{{"inputName", name}, {"inputLevelsMul", std::move(channels)}});
        ++i;
    }
    ++metersSent;
    json::object e = Event("InputVolumeMeters");
    e["inputs"] = std::move(inputs);
    return SortedJson(e);
}

// Hours are not wrapped and grow past two digits if needed. 3723004 ms becomes "01:02:03.004".
std::string ObsState::Timecode(Clock::duration running) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(running).count();
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld",
                  static_cast<long long>(ms / 3600000), static_cast<long long>(ms / 60000 % 60),
                  static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms % 1000));
    return text;
}

void ObsState::Tick(Clock::time_point now) {
    std::uniform_real_distribution<double> step(-0.15, 0.15);
    cpuUsage = std::clamp(cpuUsage + step(random), 0.5, 15.0);
    // Computed afresh around 30 rather than added up, so fps does not drift as the CPU figure
    // above does.
    fps = 30.0 + step(random) / 1000.0;
    renderFrames += 1;
    // The first tick has no predecessor and counts as zero seconds. Later ones use the time that
    // really passed, so a late timer does not distort the stream totals.
    const double seconds =
        lastTick == Clock::time_point{} ? 0 : std::chrono::duration<double>(now - lastTick).count();
    // Set before the early return below, so that idle or reconnecting time is not charged to the
    // stream when counting goes on.
    lastTick = now;
    if (!streaming || reconnecting) return;
    kbps = std::clamp(kbps + step(random) * 200, 1500.0, 3500.0);
    // Kilobits per second become bytes: 2500 kb/s over 0.05 s adds 15625.
    streamBytes += kbps * 1000 / 8 * seconds;
    const double frames = 30 * seconds;
    // Kept as a fraction, since a 50 ms tick is worth 1.5 frames; StreamStatusEvent cuts the sum
    // to a whole number.
    streamFrames += frames;
    streamDropped += frames * dropRatio;
}

std::string ObsState::StreamStatusEvent(Clock::time_point now) const {
    json::object e = Event("StreamStatus");
    e["streaming"] = streaming;
    e["recording"] = recording;
    e["kbits-per-sec"] = static_cast<long>(kbps);
    e["num-dropped-frames"] = static_cast<long>(streamDropped);
    e["num-total-frames"] = static_cast<long>(streamFrames);
    e["strain"] = dropRatio;
    e["render-total-frames"] = renderFrames;
    e["render-missed-frames"] = 1;
    e["output-total-frames"] = renderFrames;
    e["output-skipped-frames"] = 0;
    e["fps"] = fps;
    e["cpu-usage"] = cpuUsage;
    e["stream-timecode"] = Timecode(now - streamStart);
    if (recording) e["rec-timecode"] = Timecode(RecordingTime(now));
    return SortedJson(e);
}

// Failures come back as a reply with status "error" and change nothing. Text that is not a JSON
// object, or lacks a type or an id, gets a reply without a message-id.
ObsState::Result ObsState::Handle(std::string_view text, Clock::time_point now) {
    Result result;
    json::error_code ec;
    json::value parsed = json::parse(text, ec);
    if (ec || !parsed.is_object()) {
        result.reply =
            SortedJson(json::object{{"error", "invalid JSON payload"}, {"status", "error"}});
        return result;
    }
    const json::object& request = parsed.get_object();
    const auto* type = request.if_contains("request-type");
    const auto* id = request.if_contains("message-id");
    if (!type || !type->is_string() || !id) {
        result.reply =
            SortedJson(json::object{{"error", "missing request parameters"}, {"status", "error"}});
        return result;
    }
    json::object reply;
    // An id that is not a string is accepted but answered with an empty one.
    reply["message-id"] = id->is_string() ? id->get_string() : json::string();
    reply["status"] = "ok";
    // Overrides the "ok" set above, so success branches need not touch the status.
    auto fail = [&](std::string_view error) {
        reply["status"] = "error";
        reply["error"] = error;
    };
    // Returns null both for a missing key and for a value of another type. The pointer leads into
    // the parsed request and is valid as long as that is.
    auto text_param = [&](std::string_view key) -> const json::string* {
        const auto* v = request.if_contains(key);
        return v && v->is_string() ? &v->get_string() : nullptr;
    };
    std::string_view requestType = type->get_string();

    if (requestType == "GetStats") {
        json::object stats;
        stats["fps"] = fps;
        stats["cpu-usage"] = cpuUsage;
        stats["average-frame-time"] = 4.26;
        stats["memory-usage"] = 210.40625;
        stats["free-disk-space"] = 79972.76171875;
        stats["render-total-frames"] = renderFrames;
        stats["render-missed-frames"] = 1;
        stats["output-total-frames"] = streaming || recording ? renderFrames : 0;
        stats["output-skipped-frames"] = 0;
        reply["stats"] = std::move(stats);
    } else if (requestType == "GetStreamingStatus") {
        reply["streaming"] = streaming;
        reply["recording"] = recording;
        // The flag counts only while a recording runs.
        reply["recording-paused"] = recording && recordingPaused;
        reply["virtualcam"] = virtualCam;
        reply["preview-only"] = false;
        if (streaming) reply["stream-timecode"] = Timecode(now - streamStart);
        if (recording) reply["rec-timecode"] = Timecode(RecordingTime(now));
    } else if (requestType == "GetSpecialSources") {
        for (const auto& [key, name] : specialSources) reply[key] = name;
    } else if (requestType == "GetMute" || requestType == "SetMute") {
        const auto* source = text_param("source");
        const auto* mute = request.if_contains("mute");
        if (!source || (requestType == "SetMute" && (!mute || !mute->is_bool()))) {
            fail("missing request parameters");
        } else if (auto it = muted.find(std::string(*source)); it == muted.end()) {
            fail("specified source doesn't exist");
        } else if (requestType == "GetMute") {
            reply["name"] = *source;
            reply["muted"] = it->second;
        } else {
            it->second = mute->get_bool();
            json::object e = Event("SourceMuteStateChanged");
            e["sourceName"] = *source;
            e["muted"] = it->second;
            result.events.push_back(SortedJson(e));
        }
    } else if (requestType == "GetSourcesList") {
        json::array sources;
        for (const auto& name : AudioNames())
            sources.push_back(
                json::object{{"name", name}, {"type", "input"}, {"typeId", "pulse_input_capture"}});
        sources.push_back(
            json::object{{"name", videoInput}, {"type", "input"}, {"typeId", "v4l2_input"}});
        for (const auto& name : scenes)
            sources.push_back(json::object{{"name", name}, {"type", "scene"}, {"typeId", "scene"}});
        reply["sources"] = std::move(sources);
    } else if (requestType == "GetVolume" || requestType == "SetVolume") {
        const auto* source = text_param("source");
        const auto* value = request.if_contains("volume");
        if (!source || (requestType == "SetVolume" && (!value || !value->is_number()))) {
            fail("missing request parameters");
        } else if (auto it = muted.find(std::string(*source)); it == muted.end()) {
            // The video input is listed as a source but is not in muted, so it gets an error of
            // its own.
            fail(std::string(*source) == videoInput ? "source has no audio"
                                                    : "specified source doesn't exist");
        } else if (requestType == "GetVolume") {
            const auto v = volume.find(it->first);
            reply["name"] = *source;
            reply["volume"] = v == volume.end() ? 1.0 : v->second;
            reply["muted"] = it->second;
        } else {
            // Out-of-range volumes are clamped, not refused, and the event carries the value in
            // effect: a request for 50 is stored and announced as 20.
            const double mul = std::clamp(value->to_number<double>(), 0.0, 20.0);
            volume[it->first] = mul;
            json::object e = Event("SourceVolumeChanged");
            e["sourceName"] = *source;
            e["volume"] = mul;
            result.events.push_back(SortedJson(e));
        }
    } else if (requestType == "TakeSourceScreenshot") {
        const auto* source = text_param("sourceName");
        // Without a name the picture shows the current scene.
        const std::string name = source ? std::string(*source) : currentScene;
        const auto* width = request.if_contains("width");
        if (std::find(scenes.begin(), scenes.end(), name) == scenes.end() && !muted.count(name)) {
            fail("specified source doesn't exist");
        } else {
            reply["sourceName"] = name;
            reply["img"] = Screenshot(
                name,
                width && width->is_number() ? static_cast<int>(width->to_number<double>()) : 320,
                now);
            ++screenshotsSent;
        }
    } else if (requestType == "GetSceneList") {
        reply["current-scene"] = currentScene;
        json::array list;
        for (const auto& name : scenes) {
            json::object scene;
            scene["name"] = name;
            json::array sources;
            for (const Item& it : ItemsOf(name))
                sources.push_back(json::object{{"id", it.id},
                                               {"name", it.source},
                                               {"type", "color_source_v3"},
                                               {"render", it.visible},
                                               {"muted", false},
                                               {"cx", 640.0},
                                               {"cy", 360.0}});
            scene["sources"] = std::move(sources);
            list.push_back(std::move(scene));
        }
        reply["scenes"] = std::move(list);
    } else if (requestType == "SetCurrentScene") {
        const auto* name = text_param("scene-name");
        if (!name) {
            fail("missing request parameters");
        } else if (std::find(scenes.begin(), scenes.end(), std::string_view(*name)) ==
                   scenes.end()) {
            fail("requested scene does not exist");
        } else {
            // Choosing the scene that is already current succeeds too and sends the event again.
            currentScene = std::string(*name);
            json::object e = Event("SwitchScenes");
            e["scene-name"] = currentScene;
            e["sources"] = json::array();
            result.events.push_back(SortedJson(e));
        }
    } else if (requestType == "StartStreaming" || requestType == "StopStreaming" ||
               requestType == "StartRecording" || requestType == "StopRecording") {
        // One branch serves four requests: the name's beginning tells start from stop, its end
        // tells stream from recording. "StartRecording" picks the recording flag and sends
        // "RecordingStarting", then "RecordingStarted".
        const bool start = requestType.starts_with("Start");
        const bool stream = requestType.ends_with("Streaming");
        bool& active = stream ? streaming : recording;
        // Catches both starting what runs and stopping what does not.
        if (active == start) {
            fail(std::string(stream ? "streaming" : "recording") +
                 (start ? " already active" : " not active"));
        } else {
            active = start;
            // Clears a pause left from the last recording; otherwise RecordingTime would measure
            // the next one against the old pausedAt.
            if (!stream) recordingPaused = false;
            (stream ? streamStart : recordStart) = now;
            // Reset on start only, so the totals of the last stream remain readable after it
            // stops.
            if (stream && start) streamBytes = streamFrames = streamDropped = 0;
            std::string prefix = stream ? "Stream" : "Recording";
            result.events.push_back(SortedJson(Event(prefix + (start ? "Starting" : "Stopping"))));
            result.events.push_back(SortedJson(Event(prefix + (start ? "Started" : "Stopped"))));
        }
    } else if (requestType == "GetVersion") {
        reply["version"] = 1.1;
        reply["obs-websocket-version"] = "4.9.1-compat";
        reply["obs-studio-version"] = "29.0.0";
        reply["available-requests"] =
            "GetVersion,GetAuthRequired,GetStats,GetStreamingStatus,GetSpecialSources,GetMute,"
            "SetMute,"
            "GetSceneList,SetCurrentScene,StartStreaming,StopStreaming,StartRecording,"
            "StopRecording";
    } else if (requestType == "GetAuthRequired") {
        reply["authRequired"] = false;
    } else if (HandleStudio(requestType, request, reply, result, now)) {
    } else {
        fail("invalid request type");
    }
    result.reply = SortedJson(reply);
    // The 4.x compatibility server stamps every event with a "rec-timecode", a meaningless one
    // while nothing records.
    for (auto& event : result.events) {
        // Events are plain text by now, so each is parsed, stamped and written back in place. This
        // covers the events HandleStudio added as well.
        json::object e = json::parse(event).as_object();
        if (e.contains("rec-timecode")) continue;
        e["rec-timecode"] = recording ? Timecode(now - recordStart) : "00:00:00.000";
        event = SortedJson(e);
    }
    return result;
}

}  // namespace obssim
