#pragma once
// OpenUrl: opens a link through the system when a control calls OpenURL: the attached input
// field's text if there is one, else `url`.
#include <string>

#include "engine/Component.h"

namespace tally {

class InputField;

class OpenUrl : public Component {
    TALLY_COMPONENT(OpenUrl)
public:
    OpenUrl();
    void OpenURL();

    std::string url;
    InputField* inputField = nullptr;

protected:
    void Configure(Fields& fields) override;
};

}  // namespace tally
