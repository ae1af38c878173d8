#pragma once
// ObsState: the live state of the pretend OBS and the answers to 4.x requests. Shared by every
// client of one server; used on the server's thread only.
#include <boost/json/object.hpp>
#include <chrono>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace obssim {

using Clock = std::chrono::steady_clock;

struct ObsState {
    struct Result {
        std::optional<std::string> reply;  // none: nothing to answer
        std::vector<std::string> events;   // pushed to every client, before the reply
    };

    ObsState();

    // Answers one request text the way obs-websocket 4.x does, changing the state as asked.
    Result Handle(std::string_view text, Clock::time_point now);
    // Moves CPU usage and fps a little and counts frames; called about every 50 ms.
    void Tick(Clock::time_point now);
    // The "StreamStatus" event sent every 2 s while streaming.
    std::string StreamStatusEvent(Clock::time_point now) const;

    static std::string Timecode(Clock::duration running);

    std::vector<std::string> scenes{"Scene 1", "Scene 2", "Scene 3", "Pause \xE2\x98\x95"};
    std::string currentScene = "Scene 1";
    // Special sources by their 4.x keys ("desktop-1", "mic-1", ...); absent keys are absent.
    std::vector<std::pair<std::string, std::string>> specialSources{
        {"desktop-1", "Desktop Audio"},
        {"desktop-2", "Desktop Audio 2"},
        {"mic-1", "Mic/Aux"},
        {"mic-2", "Headset"}};
    std::map<std::string, bool> muted;  // by source name
    // Audio inputs beyond the special sources (all of them have a volume and meters), and one
    // input without audio, as OBS lists them.
    std::vector<std::string> audioInputs{"Music"};
    std::string videoInput = "Camera";
    std::map<std::string, double> volume;  // multiplier, by source name
    // The pseudo-event "InputVolumeMeters" with every audio input's levels (5.x clients that
    // subscribed to high-volume events get it; 4.x has no meters).
    std::string MetersEvent(Clock::time_point now);
    std::vector<std::string> AudioNames() const;
    long metersSent = 0;
    // A small generated picture of the scene (PNG, as a data URI), `width` wide at most 320.
    std::string Screenshot(const std::string& source, int width, Clock::time_point now) const;
    long screenshotsSent = 0;
    bool streaming = false;
    bool recording = false;
    Clock::time_point streamStart{};
    Clock::time_point recordStart{};
    // The studio controls (ObsStateStudio.cpp). Switches a test flips to play an OBS whose
    // replay buffer is not enabled in its output settings, or that has no virtual camera.
    bool replayBufferEnabled = true;
    bool virtualCamAvailable = true;
    bool recordingPaused = false;
    bool replayBuffer = false;
    int replaysSaved = 0;
    bool virtualCam = false;
    bool studioMode = false;
    std::string previewScene = "Scene 1";
    struct Item {
        int id;
        std::string source;
        bool visible;
    };
    // Scene items by scene; a scene missing here has its one color source, visible.
    std::map<std::string, std::vector<Item>> sceneItems{
        {"Scene 1", {{1, "Scene 1 Color", true}, {2, "Camera", true}, {3, "Logo", false}}}};
    // The items of a scene as the lists report them.
    std::vector<Item> ItemsOf(const std::string& scene) const;
    // Answers a studio-control request (4.x form) into `reply`; false: not one of them.
    bool HandleStudio(std::string_view requestType, const boost::json::object& request,
                      boost::json::object& reply, Result& result, Clock::time_point now);
    // How long the recording has run, its pauses left out (a paused timecode stands still).
    Clock::duration RecordingTime(Clock::time_point now) const;
    Clock::time_point pausedAt{};

    double cpuUsage = 2.8;
    double fps = 30.0;
    long renderFrames = 0;
    // The stream output, counted while streaming (Tick): bytes sent at a bitrate that wanders
    // around 2500 kb/s, frames at 30 per second, of which `dropRatio` are dropped.
    double kbps = 2500;
    double streamBytes = 0;
    double streamFrames = 0;
    double streamDropped = 0;
    double dropRatio = 0;
    bool reconnecting = false;
    Clock::time_point lastTick{};
    std::mt19937 random{42};
};

}  // namespace obssim
