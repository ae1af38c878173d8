#pragma once
// UIForm: the message test console's form: a text input, a send button and a text area for
// a server response. Asset fields: "inputField" (InputField), "serverResponse" (Text). The
// form's send button calls "UIForm.SendButtonClicked" from its onClick list.
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"

namespace tally {

class InputField;
class Text;

class UIForm : public Component {
    TALLY_COMPONENT(UIForm)
public:
    UIForm();

    InputField* inputField = nullptr;
    // Raised by each tap on the send button; the console subscribes when it starts.
    Event<> OnSendButtonClicked;
    Text* serverResponse = nullptr;

    std::string InputFieldText() const;
    void ClearInputField();
    // One tap, one send: the subscribers run; only when there is none (the console has not
    // started yet) is the screen's first console called directly.
    void SendButtonClicked();
    // Shows "Server Response:", a line break and the message as a console shows server text
    // (cut, direction controls escaped: ServerText).
    void ShowServerResponse(const std::string& message);

protected:
    void Configure(Fields& fields) override;
};

}  // namespace tally
