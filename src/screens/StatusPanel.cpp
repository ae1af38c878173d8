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
    colorTheme_ = theme;
}

void StatusPanel::Start() {
    // At the first frame, as the texts of the strip: the controller has loaded its locale.
    if (LocalizationController* controller = LocalizationController::instance())
        localizationLoad_ =
            Subscription(controller->OnLocalizationLoad, [this] { ShowLanguage(); });
    ShowLanguage();
}

void StatusPanel::OnDestroy() {
    localizationLoad_.Reset();
    ThemeBaseElement::OnDestroy();
}

void StatusPanel::ShowLanguage() {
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
        if (serverCommunication_ && serverCommunication_->EventRevision() != paintedRevision_)
            Repaint();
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

void StatusPanel::Repaint() {
    if (!serverCommunication_ || !serverCommunication_->IsConnected()) return;
    ServerCommunication& session = *serverCommunication_;
    paintedRevision_ = session.EventRevision();
    const OBSStats& stats = session.CurrentStats();
    bool connected = session.IsConnected();
    auto paint = [this](Image* image, ColorId id) {
        if (image && colorTheme_) image->SetColor(colorTheme_->GetColorById(id));
    };
    auto write = [](Text* text, std::string value) {
        if (text) text->SetText(std::move(value));
    };

    paint(connectionIndicator_, connected ? ColorId::Selection : ColorId::Disabled);
    write(connectionStatus_,
          connected ? StatusWords::Connected(session.hostIP) : StatusWords::NotConnected());
    paint(streamIndicator_, stats.streaming ? ColorId::Warning : ColorId::Disabled);
    write(streamTime_, StatusWords::Live(stats.streaming ? server_text::ForDisplay(
                                                               stats.stream_timecode.value_or(""))
                                                         : "00:00:00"));
    paint(recordIndicator_, stats.recording ? ColorId::Warning : ColorId::Disabled);
    write(
        recordTime_,
        StatusWords::Rec(stats.recording ? server_text::ForDisplay(stats.rec_timecode.value_or(""))
                                         : "00:00:00"));
    const ICulture& culture = GetPlatform().culture;
    write(statsText_, StatusWords::Stats(culture.FormatFixed(stats.cpu_usage, 1),
                                         culture.FormatFixed(stats.fps, 2)));
}

}  // namespace tally
