#pragma once
// HealthCard: the stream's health in figures, opened from the status strip: bitrate (kb/s),
// frames the stream dropped (dropped / total, percent), congestion (5.x), render and encoder
// lag (skipped / total frames), free disk space and whether OBS is reconnecting. A figure OBS
// does not report on its line reads "–". Rewritten when the monitor's figures move; numbers in
// the device culture's format.
#include <cstdint>
#include <optional>

#include "engine/Component.h"

namespace tally {

class StreamHealthMonitor;
class Text;

class HealthCard : public Component {
    TALLY_COMPONENT(HealthCard)
public:
    void Refresh();

protected:
    void Configure(Fields& fields) override;
    void OnEnable() override;
    void LateUpdate() override;

private:
    StreamHealthMonitor* monitor_ = nullptr;
    Text* state_ = nullptr;
    Text* bitrate_ = nullptr;
    Text* dropped_ = nullptr;
    Text* congestion_ = nullptr;
    Text* renderLag_ = nullptr;
    Text* encoderLag_ = nullptr;
    Text* freeDisk_ = nullptr;
    Text* reconnecting_ = nullptr;
    std::optional<std::uint64_t> shownRevision_;
};

}  // namespace tally
