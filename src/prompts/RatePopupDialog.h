#pragma once
// RatePopupDialog: asks for a rating of one to five stars. Rate() (the rate button) stores
// "rated" = 1, hides the popups screen, and for a rating of minRating (4) or more opens the
// app's store page: storePrefix followed by the app's identifier, through the platform's URL
// opener. The rating itself is not stored or sent anywhere. Close() hides the popups screen
// and leaves "rated" alone.
// Screen fields: "screen" (PopupsScreen), "starsMultiToggle" (the star picker),
// "storePrefix" (an https:// address; default the Play Store's details page).
// Asset-callable: "Rate", "Close".
#include <string>

#include "engine/Component.h"

namespace tally {

class PopupsScreen;
class StarsMultiToggle;

class RatePopupDialog : public Component {
    TALLY_COMPONENT(RatePopupDialog)
public:
    static constexpr int minRating = 4;
    static constexpr const char* kDefaultStorePrefix =
        "https://play.google.com/store/apps/details?id=";

    RatePopupDialog();
    void Close();
    void Rate();
    void DoRealRate();
    std::string StoreUrl() const;

    void SetParts(PopupsScreen* screen, StarsMultiToggle* stars) {
        screen_ = screen;
        starsMultiToggle_ = stars;
    }

protected:
    void Configure(Fields& fields) override;

private:
    PopupsScreen* screen_ = nullptr;
    StarsMultiToggle* starsMultiToggle_ = nullptr;
    std::string storePrefix_ = kDefaultStorePrefix;
};

}  // namespace tally
