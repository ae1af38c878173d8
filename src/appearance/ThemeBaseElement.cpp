#include "appearance/ThemeBaseElement.h"

#include "appearance/ColorThemeController.h"

namespace tally {

void ThemeBaseElement::ApplyTheme(const ColorTheme&) {}

void ThemeBaseElement::Awake() {
    ColorThemeController* controller = ColorThemeController::instance();
    if (!controller) return;
    if (const ColorTheme* theme = controller->currentTheme()) ApplyTheme(*theme);
    std::weak_ptr<char> alive = alive_;
    handler_ = controller->OnThemeLoad.Add([this, alive](const ColorTheme& theme) {
        if (!alive.expired()) OnThemeLoad(theme);
    });
    subscribedTo_ = controller;
}

void ThemeBaseElement::OnDestroy() {
    // A controller that has gone (or was reset by a test) is not touched.
    if (subscribedTo_ && subscribedTo_ == ColorThemeController::instance())
        subscribedTo_->OnThemeLoad.Remove(handler_);
    subscribedTo_ = nullptr;
    alive_.reset();
}

}  // namespace tally
