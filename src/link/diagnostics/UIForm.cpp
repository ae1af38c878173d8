/*
 * Passes taps on a form's send button to whoever listens and gives access to its input and
 * response texts. The button's action reaches SendButtonClicked, which raises the event or, with
 * no handler, calls a console on the same screen.
 */
#include "link/diagnostics/UIForm.h"

#include "engine/Fields.h"
#include "engine/FindInterfaces.h"
#include "link/ServerText.h"
#include "link/diagnostics/UsageExample.h"
#include "ui/InputField.h"
#include "ui/Text.h"

namespace tally {

UIForm::UIForm() {
    RegisterAction("SendButtonClicked", [this] { SendButtonClicked(); });
}

void UIForm::Configure(Fields& fields) {
    inputField = fields.Ref<InputField>("inputField");
    serverResponse = fields.Ref<Text>("serverResponse");
}

std::string UIForm::InputFieldText() const {
    return inputField ? inputField->GetText() : std::string();
}

void UIForm::ClearInputField() {
    if (inputField) inputField->SetText("");
}

void UIForm::SendButtonClicked() {
    if (OnSendButtonClicked.HasHandlers()) {
        OnSendButtonClicked.Raise();
        return;
    }
    // Reached only without handlers, so a tap cannot send twice; with no console on the screen it
    // does nothing.
    auto consoles = FindInterfaces::Find<UsageExample>(GetScreen());
    if (!consoles.empty()) consoles.front()->OnSendForm();
}

void UIForm::ShowServerResponse(const std::string& message) {
    if (serverResponse)
        serverResponse->SetText("Server Response:\n" + server_text::ForConsole(message));
}

}  // namespace tally
