/*
 * Registers the action "OpenURL", which hands a link to the platform. An attached field wins even
 * when its text is empty.
 */
#include "screens/OpenUrl.h"

#include "engine/Fields.h"
#include "platform/Platform.h"
#include "ui/InputField.h"

namespace tally {

OpenUrl::OpenUrl() {
    RegisterAction("OpenURL", [this] { OpenURL(); });
}

void OpenUrl::Configure(Fields& f) {
    url = f.String("url");
    inputField = f.Ref<InputField>("inputField");
}

void OpenUrl::OpenURL() {
    GetPlatform().urls.OpenUrl(inputField ? inputField->GetText() : url);
}

}  // namespace tally
