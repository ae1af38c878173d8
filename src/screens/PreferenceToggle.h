#pragma once
// PreferenceToggle: a toggle that shows and sets an on/off preference (stored as 1 or 0; absent
// is off). Screen fields: "toggle" (the Toggle), "key" (the preference key). The toggle's
// value-changed call goes to PreferenceToggle.OnToggle.
#include <string>

#include "engine/Component.h"

namespace tally {

class Toggle;

class PreferenceToggle : public Component {
    TALLY_COMPONENT(PreferenceToggle)
public:
    PreferenceToggle();
    void OnToggle(bool on);

protected:
    void Configure(Fields& fields) override;
    void OnEnable() override;

private:
    Toggle* toggle_ = nullptr;
    std::string key_;
};

}  // namespace tally
