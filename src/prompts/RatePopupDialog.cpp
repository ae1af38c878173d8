/*
 * Handles both ways out of the rating dialog, each ending in the screen's OnCloseDialog(). Only
 * Rate() stores the flag that MarketingPopupsController reads in AppRated(), so closing without
 * rating lets a later run ask again.
 */
#include "prompts/RatePopupDialog.h"

#include "engine/Fields.h"
#include "platform/Platform.h"
#include "prompts/MarketingPopupsController.h"
#include "prompts/PopupsScreen.h"
#include "prompts/StarsMultiToggle.h"

namespace tally {

RatePopupDialog::RatePopupDialog() {
    RegisterAction("Rate", [this] { Rate(); });
    RegisterAction("Close", [this] { Close(); });
}

void RatePopupDialog::Configure(Fields& fields) {
    screen_ = fields.Ref<PopupsScreen>("screen");
    starsMultiToggle_ = fields.Ref<StarsMultiToggle>("starsMultiToggle");
    std::string prefix = fields.String("storePrefix", storePrefix_);
    // The address goes to the system's opener: only a web page, never another scheme.
    if (prefix.rfind("https://", 0) == 0)
        storePrefix_ = prefix;
    else
        fields.Warn("storePrefix", "must start with https://; the default store page is used");
}

void RatePopupDialog::Close() {
    if (screen_) screen_->OnCloseDialog();
}

void RatePopupDialog::Rate() {
    // Stored before the value is looked at, so a low rating, or a missing picker read as 0, also
    // counts as rated.
    GetPlatform().preferences.SetInt(MarketingPopupsController::kRatedKey, 1);
    int value = starsMultiToggle_ ? starsMultiToggle_->Value() : 0;
    if (screen_) screen_->OnCloseDialog();
    // A value of 3 only closes the dialog; 4 goes on to the store page.
    if (value >= minRating) DoRealRate();
}

std::string RatePopupDialog::StoreUrl() const {
    return storePrefix_ + GetPlatform().urls.AppIdentifier();
}

void RatePopupDialog::DoRealRate() {
    GetPlatform().urls.OpenUrl(StoreUrl());
}

}  // namespace tally
