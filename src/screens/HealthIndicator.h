#pragma once
// HealthIndicator: the stream-health control on the status strip. Its image has the theme's
// icon color while all is well, and the warning color while the stream drops frames (over 1 %
// in the last 10 s) or OBS is reconnecting; nothing else on the strip changes.
#include <optional>

#include "appearance/ThemeBaseElement.h"

namespace tally {

class StreamHealthMonitor;
class Image;

class HealthIndicator : public ThemeBaseElement {
    TALLY_COMPONENT(HealthIndicator)
public:
    void ApplyTheme(const ColorTheme& theme) override;
    bool Warning() const { return warning_; }

protected:
    void Configure(Fields& fields) override;
    void LateUpdate() override;

private:
    void Paint();

    StreamHealthMonitor* monitor_ = nullptr;
    Image* image_ = nullptr;
    bool warning_ = false;
    std::optional<ColorTheme> colorTheme_;
};

}  // namespace tally
