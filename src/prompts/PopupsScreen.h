#pragma once
// PopupsScreen: the full-screen layer over the main screen that holds the engagement popups.
// Every popup closes through OnCloseDialog(), which hides the whole layer (the popup itself
// stays active inside it). Asset-callable: "OnCloseDialog".
#include "engine/Component.h"

namespace tally {

class PopupsScreen : public Component {
    TALLY_COMPONENT(PopupsScreen)
public:
    PopupsScreen();
    void OnCloseDialog();
    void Show();
    bool IsShown() const;
};

}  // namespace tally
