#include "screens/StatusPanel.h"

#include <cmath>

#include "engine/Dispatcher.h"
#include "engine/Fields.h"
#include "languages/LocalizationController.h"
#include "link/ServerCommunication.h"
#include "link/ServerText.h"
#include "platform/Platform.h"
#include "screens/StatusWords.h"
#include "ui/Image.h"
#include "ui/Text.h"

namespace tally {

void StatusPanel::Configure(Fields& f) {
    serverCommunication_ = f.Ref<ServerCommunication>("serverCommunication");
    text_ = f.Ref<Text>("text");
    connectionIndicator_ = f.Ref<Image>("connectionIndicator");
    connectionStatus_ = f.Ref<Text>("connectionStatus");
    streamIndicator_ = f.Ref<Image>("streamIndicator");
    streamTime_ = f.Ref<Text>("streamTime");
    recordIndicator_ = f.Ref<Image>("recordIndicator");
    recordTime_ = f.Ref<Text>("recordTime");
    statsText_ = f.Ref<Text>("statsText");
}

void StatusPanel::ApplyTheme(const ColorTheme& theme) {
    // Only stored: until a theme has arrived, Repaint leaves the indicator colors alone.
    colorTheme_ = theme;
}

void StatusPanel::Start() {
    // At the first frame, as the texts of the strip: the controller has loaded its locale.
    if (LocalizationController* controller = LocalizationController::instance())
        localizationLoad_ =
            Subscription(controller->OnLocalizationLoad, [this] { ShowLanguage(); });
    // Called directly as well, since a load that happened before the subscription raises nothing
    // here.
    ShowLanguage();
}

void StatusPanel::OnDestroy() {
    // The handler captures this, so it is dropped before the base class tears down.
    localizationLoad_.Reset();
    ThemeBaseElement::OnDestroy();
}

void StatusPanel::ShowLanguage() {
    ahead_.reset();  // composed in the language before
    if (serverCommunication_ && serverCommunication_->IsConnected()) {
        Repaint();
    } else if (statsText_) {
        const ICulture& culture = GetPlatform().culture;
        statsText_->SetText(
            StatusWords::Stats(culture.FormatFixed(0, 1), culture.FormatFixed(0, 2)));
    }
    LocalizationController* controller = LocalizationController::instance();
    std::string font = controller ? controller->GetFont(false) : std::string();
    if (statsText_ && !font.empty()) statsText_->SetFont(std::move(font));
}

void StatusPanel::LateUpdate() {
    const IClock& clock = GetPlatform().clock;
    float now = static_cast<float>(clock.RealtimeSinceStartup());
    if (hasTicked_ && !(now > nextUpdateTimestamp_)) {
        if (serverCommunication_ && serverCommunication_->EventRevision() != paintedRevision_) {
            Repaint();
        } else if (serverCommunication_ && serverCommunication_->IsConnected() &&
                   serverCommunication_->StatsRevision() != shapedRevision_) {
            // A reply came: what the next tick shows is shaped now, while no paint waits.
            shapedRevision_ = serverCommunication_->StatsRevision();
            ahead_ = Ahead{Compose(), shapedRevision_, serverCommunication_->hostIP};
            auto ahead = [](Text* text, const std::string& value) {
                if (text) text->SetUpcomingText(value);
            };
            ahead(connectionStatus_, ahead_->lines.connection);
            ahead(streamTime_, ahead_->lines.live);
            ahead(recordTime_, ahead_->lines.rec);
            ahead(statsText_, ahead_->lines.stats);
        }
    } else {
        hasTicked_ = true;
        UpdateStats();
        nextUpdateTimestamp_ = static_cast<float>(clock.RealtimeSinceStartup()) + updateDelay;
    }
    // The poll runs while connected: the frame loop wakes for the next tick (the first instant
    // the test above sees as past). Unconnected there is nothing to poll and nothing to wake for.
    if (serverCommunication_ && serverCommunication_->IsConnected())
        GetDispatcher().WakeAt(std::nextafter(nextUpdateTimestamp_, INFINITY));
}

void StatusPanel::UpdateStats() {
    if (!serverCommunication_ || !serverCommunication_->IsConnected()) return;
    ServerCommunication& session = *serverCommunication_;
    ServerCommunication::RequestBatch poll(session);
    for (auto command : {OBSServerCommands::Status, OBSServerCommands::StreamingStatus,
                         OBSServerCommands::GetSpecialSources, OBSServerCommands::GetSceneList})
        session.SendCommand(command, std::string());
    session.SendWatchedPolls();
    Repaint();
}

StatusPanel::Lines StatusPanel::Compose() const {
    const ServerCommunication& session = *serverCommunication_;
    const OBSStats& stats = session.CurrentStats();
    const ICulture& culture = GetPlatform().culture;
    Lines lines;
    lines.connection = session.IsConnected() ? StatusWords::Connected(session.hostIP)
                                             : StatusWords::NotConnected();
    lines.live = StatusWords::Live(
        stats.streaming ? server_text::ForDisplay(stats.stream_timecode.value_or("")) : "00:00:00");
    lines.rec = StatusWords::Rec(
        stats.recording ? server_text::ForDisplay(stats.rec_timecode.value_or("")) : "00:00:00");
    lines.stats = StatusWords::Stats(culture.FormatFixed(stats.cpu_usage, 1),
                                     culture.FormatFixed(stats.fps, 2));
    return lines;
}

void StatusPanel::Repaint() {
    if (!serverCommunication_ || !serverCommunication_->IsConnected()) return;
    ServerCommunication& session = *serverCommunication_;
    paintedRevision_ = session.EventRevision();
    shapedRevision_ = session.StatsRevision();
    const OBSStats& stats = session.CurrentStats();
    bool connected = session.IsConnected();
    auto paint = [this](Image* image, ColorId id) {
        if (image && colorTheme_) image->SetColor(colorTheme_->GetColorById(id));
    };
    auto write = [](Text* text, std::string value) {
        if (text) text->SetText(std::move(value));
    };
    // The texts composed when the last reply came stand while nothing moved since.
    Lines lines =
        ahead_ && ahead_->revision == session.StatsRevision() && ahead_->host == session.hostIP
            ? std::move(ahead_->lines)
            : Compose();
    ahead_.reset();
    paint(connectionIndicator_, connected ? ColorId::Selection : ColorId::Disabled);
    write(connectionStatus_, std::move(lines.connection));
    paint(streamIndicator_, stats.streaming ? ColorId::Warning : ColorId::Disabled);
    write(streamTime_, std::move(lines.live));
    paint(recordIndicator_, stats.recording ? ColorId::Warning : ColorId::Disabled);
    write(recordTime_, std::move(lines.rec));
    write(statsText_, std::move(lines.stats));
}

}  // namespace tally
