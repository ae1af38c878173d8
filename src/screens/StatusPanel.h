#pragma once
// StatusPanel: the strip that says whether the app is connected, whether OBS is live and
// recording (with the running timecodes) and how busy OBS is. It is also the polling clock:
// while the session is connected, every 0.3 s of real time it sends the four status requests
// and repaints from the session's stats. The period runs from the end of one tick to the start
// of the next and is never summed from frame times. Not connected: nothing is sent and the
// panel keeps what it last showed. Theme colors are stored and show at the next tick.
// Between ticks, a change that one of OBS's events made to the stats (the session's
// EventRevision moved) repaints the panel in the same frame, without sending anything and
// without moving the tick. Any other change (a reply) is only shaped ahead: the texts the
// next tick will show are readied for the paint (Text::SetUpcomingText).
// The stats line is the panel's own in every language: from the first frame, and again after
// every change of locale, it is written in the current language (zeros until a poll answers)
// with the locale's font.
#include <cstdint>
#include <optional>
#include <string>

#include "appearance/ThemeBaseElement.h"
#include "engine/Event.h"

namespace tally {

class ServerCommunication;
class Text;
class Image;

class StatusPanel : public ThemeBaseElement {
    TALLY_COMPONENT(StatusPanel)
public:
    static constexpr float updateDelay = 0.3f;

    void ApplyTheme(const ColorTheme& theme) override;
    void UpdateStats();
    // Paints the texts and indicators from the session's stats; nothing when not connected.
    void Repaint();

    float NextUpdateTimestamp() const { return nextUpdateTimestamp_; }

protected:
    void Configure(Fields& fields) override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    struct Lines {
        std::string connection, live, rec, stats;
    };
    // The strip's texts for the session's stats as they stand.
    Lines Compose() const;
    // Texts composed ahead of the tick that shows them, for the stats of `revision` and the
    // host they name; forgotten when the language changes.
    struct Ahead {
        Lines lines;
        std::uint64_t revision = 0;
        std::string host;
    };
    // The stats line in the current language and font: the session's numbers while connected,
    // zeros otherwise.
    void ShowLanguage();

    ServerCommunication* serverCommunication_ = nullptr;
    Text* text_ = nullptr;
    Image* connectionIndicator_ = nullptr;
    Text* connectionStatus_ = nullptr;
    Image* streamIndicator_ = nullptr;
    Text* streamTime_ = nullptr;
    Image* recordIndicator_ = nullptr;
    Text* recordTime_ = nullptr;
    Text* statsText_ = nullptr;
    float nextUpdateTimestamp_ = 0;
    std::uint64_t paintedRevision_ = 0;
    std::uint64_t shapedRevision_ = 0;  // the session's StatsRevision the upcoming texts show
    std::optional<Ahead> ahead_;
    // The first late update ticks whatever the clock reads (a clock may start at exactly 0).
    bool hasTicked_ = false;
    std::optional<ColorTheme> colorTheme_;
    // Ends with this panel or with the localization controller, whichever goes first.
    Subscription localizationLoad_;
};

}  // namespace tally
