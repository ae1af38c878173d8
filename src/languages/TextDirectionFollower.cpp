/*
 * Keeps the shared layout direction in step with the current locale, once at creation and again at
 * each load event.
 */
#include "languages/TextDirectionFollower.h"

#include "engine/Element.h"
#include "engine/Screen.h"
#include "languages/LocalizationController.h"
#include "ui/LayoutDirection.h"

namespace tally {

bool TextDirectionFollower::IsRightToLeft(std::string_view localeName) {
    // Both "he-IL" and "he_IL" give "he". Without a separator the search returns npos and the
    // whole name is kept.
    std::string_view language = localeName.substr(0, localeName.find_first_of("-_"));
    for (std::string_view rtl : {"ar", "he", "iw", "fa", "ur", "ps", "yi", "ckb", "dv", "sd"})
        if (language == rtl) return true;
    return false;
}

void TextDirectionFollower::Awake() {
    if (LocalizationController* controller = LocalizationController::instance()) {
        // The handler tests this before using the captured component, because OnDestroy resets
        // alive_ even when it does not remove the handler.
        std::weak_ptr<char> alive = alive_;
        handler_ = controller->OnLocalizationLoad.Add([this, alive] {
            if (!alive.expired()) Follow();
        });
        subscribedTo_ = controller;
    }
    Follow();
}

void TextDirectionFollower::OnDestroy() {
    // Comparing with the live instance avoids calling into a controller that has already been
    // destroyed.
    if (subscribedTo_ && subscribedTo_ == LocalizationController::instance())
        subscribedTo_->OnLocalizationLoad.Remove(handler_);
    subscribedTo_ = nullptr;
    alive_.reset();
    LayoutDirection::Reset();  // the app (or a test's screen) ends: the next starts left to right
}

void TextDirectionFollower::Follow() {
    LocalizationController* controller = LocalizationController::instance();
    // Without a controller or a loaded locale the direction is left to right.
    bool rtl = controller && IsRightToLeft(controller->GetCurrentLanguageKeyName());
    if (rtl == LayoutDirection::RightToLeft()) return;
    LayoutDirection::SetRightToLeft(rtl);
    GetElement().GetScreen().Invalidate();
}

}  // namespace tally
