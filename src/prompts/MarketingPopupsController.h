#pragma once
// MarketingPopupsController: picks the one engagement popup shown on the popups screen. Put
// it on the PopupsScreen's element (or under it): it is enabled whenever that screen becomes
// visible, and each enabling runs the choice, first rule that matches:
//   1. ShowInfo() was asked for, or a first run (stored "SessionsCount" 0 or less, read once
//      per run), or "info_shown" is not exactly 1: the information popup is made active (and
//      the rating dialog inactive), "info_shown" is set to 1, the request is cleared.
//   2. "SessionsCount" is 3 or more, "rated" is not exactly 1 and the rating dialog has not
//      been shown in this run: raises "PopupRate" on the event bus, makes the rating dialog
//      active (and the information popup inactive).
// So the layer shows one popup at a time, the one just chosen.
//   3. Otherwise the rating dialog is made inactive and the popups screen hides itself.
// It is an event sender: the bus subscribes in its Awake, which a screen load runs before any
// OnEnable, so the "PopupRate" of the start-up choice reaches the bus when both are in the
// same load.
// Screen fields: "popupsScreen", "ratePopup", "infoPopup" (element paths).
// Asset-callable: "ShowInfo" (the settings screen's how-to control).
#include "engine/Component.h"
#include "events/IEventSender.h"

namespace tally {

class PopupsScreen;
class RatePopupDialog;
class InfoPopupDialog;

class MarketingPopupsController : public Component, public EventSender {
    TALLY_COMPONENT(MarketingPopupsController)
public:
    static constexpr const char* kInfoShownKey = "info_shown";
    static constexpr const char* kRatedKey = "rated";
    static constexpr int kRunsBeforeRating = 3;

    MarketingPopupsController();

    // Shows the popups screen with the information popup on its first page.
    void ShowInfo();
    bool TryShowInfo();
    bool TryShowRate();
    bool IsFirstRun() const;
    bool InfoShown() const;
    bool AppRated() const;

    // For screens built in code; set before the element is first enabled.
    void SetPopups(PopupsScreen* screen, RatePopupDialog* rate, InfoPopupDialog* info);

protected:
    void Configure(Fields& fields) override;
    void OnEnable() override;

private:
    PopupsScreen* popupsScreen_ = nullptr;
    RatePopupDialog* ratePopup_ = nullptr;
    InfoPopupDialog* infoPopup_ = nullptr;
    bool rateShown_ = false;
    bool forceInfo_ = false;
};

}  // namespace tally
