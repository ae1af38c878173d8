/*
 * Checks the monitor's warning each frame and recolors the image when it flips or a new theme
 * arrives. Both paths meet in Paint, which combines the stored theme and flag.
 */
#include "screens/HealthIndicator.h"

#include "engine/Fields.h"
#include "screens/StreamHealthMonitor.h"
#include "ui/Image.h"

namespace tally {

void HealthIndicator::Configure(Fields& f) {
    monitor_ = f.Ref<StreamHealthMonitor>("monitor");
    image_ = f.Ref<Image>("image");
}

void HealthIndicator::ApplyTheme(const ColorTheme& theme) {
    colorTheme_ = theme;
    Paint();
}

void HealthIndicator::LateUpdate() {
    const bool warning = monitor_ && monitor_->Health().Warning();
    if (warning == warning_) return;
    warning_ = warning;
    Paint();
}

void HealthIndicator::Paint() {
    // Before the first theme nothing is painted; warning_ is kept, and ApplyTheme then paints it.
    if (image_ && colorTheme_)
        image_->SetColor(colorTheme_->GetColorById(warning_ ? ColorId::Warning : ColorId::Icon));
}

}  // namespace tally
