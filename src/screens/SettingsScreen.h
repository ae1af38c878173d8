#pragma once
// SettingsScreen: raises OnDisabled whenever the settings screen is hidden (deactivated), so
// the screen can react when the user leaves the settings. Handlers are bound with the screen
// ("onDisabled" calls) or added in code.
#include "engine/Event.h"
#include "engine/Fields.h"

namespace tally {

class SettingsScreen : public Component {
    TALLY_COMPONENT(SettingsScreen)
public:
    SettingsScreen();
    Event<> OnDisabled;

protected:
    void Configure(Fields& fields) override;
    void OnDisable() override;

private:
    ActionList onDisabledCalls_;
};

}  // namespace tally
