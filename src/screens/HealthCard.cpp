/*
 * Copies the monitor's current figures into text elements, formatted for the device's culture. The
 * monitor's revision number decides when: LateUpdate compares it with the one last written and
 * calls Refresh only if they differ. Text references may be missing, and then that figure is
 * skipped; without a monitor nothing is written.
 */
#include "screens/HealthCard.h"

#include "engine/Fields.h"
#include "languages/LC.h"
#include "platform/Platform.h"
#include "screens/StreamHealthMonitor.h"
#include "ui/Text.h"

namespace tally {

namespace {
constexpr const char* kNone = "\xE2\x80\x93";  // an en dash: not reported
}

void HealthCard::Configure(Fields& f) {
    monitor_ = f.Ref<StreamHealthMonitor>("monitor");
    state_ = f.Ref<Text>("state");
    bitrate_ = f.Ref<Text>("bitrate");
    dropped_ = f.Ref<Text>("dropped");
    congestion_ = f.Ref<Text>("congestion");
    renderLag_ = f.Ref<Text>("renderLag");
    encoderLag_ = f.Ref<Text>("encoderLag");
    freeDisk_ = f.Ref<Text>("freeDisk");
    reconnecting_ = f.Ref<Text>("reconnecting");
}

void HealthCard::OnEnable() {
    // Enabling rewrites the texts even if the revision stood still, so they are current as soon as
    // the card is enabled.
    shownRevision_.reset();
    Refresh();
}

void HealthCard::LateUpdate() {
    // An empty shownRevision_ differs from every revision, so it also leads to a refresh.
    if (monitor_ && shownRevision_ != monitor_->Revision()) Refresh();
}

void HealthCard::Refresh() {
    if (!monitor_) return;
    shownRevision_ = monitor_->Revision();
    const StreamHealth& health = monitor_->Health();
    const StreamHealth::Figures& f = health.Current();
    const ICulture& culture = GetPlatform().culture;
    auto number = [&](double value, int decimals) { return culture.FormatFixed(value, decimals); };
    auto write = [](Text* text, std::string value) {
        if (text) text->SetText(std::move(value));
    };
    auto frames = [&](double skipped, double total) {
        // No frames yet means no percentage, which avoids dividing by zero. Otherwise 5 skipped of
        // 200 reads "5 / 200 (2.5 %)", with the culture's own decimal sign.
        if (total <= 0) return number(skipped, 0) + " / " + number(total, 0);
        return number(skipped, 0) + " / " + number(total, 0) + " (" +
               number(100 * skipped / total, 1) + " %)";
    };
    const bool warning = health.Warning();
    // Not streaming wins over a warning, so the state reads idle even while Warning() is true.
    write(state_, LC::TR(!f.streaming ? "health.idle"
                         : warning    ? "health.warning"
                                      : "health.good"));
    write(bitrate_, f.kbps ? number(*f.kbps, 0) : kNone);
    write(dropped_, frames(f.droppedFrames, f.totalFrames));
    // Congestion arrives as a share: 0.25 is written as 25.0 %.
    write(congestion_, f.congestion ? number(*f.congestion * 100, 1) + " %" : kNone);
    write(renderLag_, frames(f.renderSkipped, f.renderTotal));
    write(encoderLag_, frames(f.encoderSkipped, f.encoderTotal));
    write(freeDisk_, f.freeDiskMb ? number(*f.freeDiskMb / 1024, 1) : kNone);
    write(reconnecting_, LC::TR(f.reconnecting ? "health.yes" : "health.no"));
}

}  // namespace tally
