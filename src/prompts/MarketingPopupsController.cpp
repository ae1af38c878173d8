/*
 * Runs a short-circuit chain at each enabling: the information rule goes first, then the rating
 * rule, and the screen is closed only when both return false. The rules read stored preferences,
 * while forceInfo_ and rateShown_ live only in memory, so a request and the once-per-run limit end
 * with this object. ShowInfo() feeds the same chain by raising forceInfo_ before it shows the
 * screen.
 */
#include "prompts/MarketingPopupsController.h"

#include "engine/Element.h"
#include "engine/Fields.h"
#include "events/SessionCounter.h"
#include "platform/Platform.h"
#include "prompts/InfoPopupDialog.h"
#include "prompts/PopupsScreen.h"
#include "prompts/RatePopupDialog.h"

namespace tally {

MarketingPopupsController::MarketingPopupsController() {
    RegisterAction("ShowInfo", [this] { ShowInfo(); });
}

void MarketingPopupsController::Configure(Fields& fields) {
    popupsScreen_ = fields.Ref<PopupsScreen>("popupsScreen");
    ratePopup_ = fields.Ref<RatePopupDialog>("ratePopup");
    infoPopup_ = fields.Ref<InfoPopupDialog>("infoPopup");
}

void MarketingPopupsController::SetPopups(PopupsScreen* screen, RatePopupDialog* rate,
                                          InfoPopupDialog* info) {
    popupsScreen_ = screen;
    ratePopup_ = rate;
    infoPopup_ = info;
}

void MarketingPopupsController::OnEnable() {
    if (TryShowInfo()) return;
    if (TryShowRate()) return;
    if (popupsScreen_) popupsScreen_->OnCloseDialog();
}

bool MarketingPopupsController::TryShowInfo() {
    // Returns false only when all three hold: no request, not a first run, and the popup already
    // marked as shown.
    if (!forceInfo_ && !IsFirstRun() && InfoShown()) return false;
    forceInfo_ = false;
    // A rating dialog closed earlier in this run is still active inside the layer, and it lies
    // above the information popup: the popup asked for must be the one shown.
    if (ratePopup_) ratePopup_->GetElement().SetActive(false);
    if (infoPopup_) infoPopup_->GetElement().SetActive(true);
    GetPlatform().preferences.SetInt(kInfoShownKey, 1);
    return true;
}

bool MarketingPopupsController::TryShowRate() {
    const IPreferences& prefs = GetPlatform().preferences;
    // With the limit at 3, session 2 stops here, and session 3 goes on unless the app is rated or
    // the dialog was already shown.
    if (SessionCounter::CurrentSession(prefs) < kRunsBeforeRating || AppRated() || rateShown_) {
        if (ratePopup_) ratePopup_->GetElement().SetActive(false);
        return false;
    }
    Post("PopupRate");
    if (infoPopup_) infoPopup_->GetElement().SetActive(false);
    if (ratePopup_) ratePopup_->GetElement().SetActive(true);
    rateShown_ = true;
    return true;
}

void MarketingPopupsController::ShowInfo() {
    // Raised before Show(), because enabling the screen runs the choice that reads it.
    forceInfo_ = true;
    if (popupsScreen_ && popupsScreen_->IsShown()) {
        // Already visible: no enabling will come to run the choice, so run its first rule now.
        TryShowInfo();
        return;
    }
    if (popupsScreen_) popupsScreen_->Show();
}

bool MarketingPopupsController::IsFirstRun() const {
    return SessionCounter::IsFirstRun(GetPlatform().preferences);
}

bool MarketingPopupsController::InfoShown() const {
    // A key that was never stored reads as 0, which counts as not shown.
    return GetPlatform().preferences.GetInt(kInfoShownKey, 0) == 1;
}

bool MarketingPopupsController::AppRated() const {
    return GetPlatform().preferences.GetInt(kRatedKey, 0) == 1;
}

}  // namespace tally
