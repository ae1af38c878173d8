#pragma once
// MainUI: the main screen's root. It names the screen's main areas; at its start it shows the
// connect dialog. The other references are there for the screen's own controls.
#include "engine/Component.h"

namespace tally {

class Element;

class MainUI : public Component {
    TALLY_COMPONENT(MainUI)
public:
    Element* serverCommunication = nullptr;
    Element* howtoPopup = nullptr;
    Element* connectPopup = nullptr;
    Element* connectErrorPopup = nullptr;
    Element* buttonsPanel = nullptr;
    Element* statusPanel = nullptr;
    Element* settings = nullptr;
    Element* settingsCustomize = nullptr;
    Element* settingsSelectButton = nullptr;

protected:
    void Configure(Fields& fields) override;
    void Start() override;
};

}  // namespace tally
