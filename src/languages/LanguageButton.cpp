/*
 * Turns two named actions into steps through the controller's locales and shows the resulting
 * language name in a text. Each step loads the locale first and refreshes the title after it, so
 * the name read is already the new one. Without a title or a controller the text stays as it was.
 */
#include "languages/LanguageButton.h"

#include "engine/Fields.h"
#include "languages/LocalizationController.h"
#include "ui/Text.h"

namespace tally {

LanguageButton::LanguageButton() {
    RegisterAction("LoadNextLanguage", [this] { LoadNextLanguage(); });
    RegisterAction("LoadPreviousLanguage", [this] { LoadPreviousLanguage(); });
}

void LanguageButton::Configure(Fields& fields) {
    title = fields.Ref<Text>("title");
}

void LanguageButton::LoadNextLanguage() {
    if (auto* controller = LocalizationController::instance()) controller->LoadNextLocalization();
    UpdateAppearance();
}

void LanguageButton::LoadPreviousLanguage() {
    if (auto* controller = LocalizationController::instance())
        controller->LoadPreviousLocalization();
    UpdateAppearance();
}

void LanguageButton::UpdateAppearance() {
    auto* controller = LocalizationController::instance();
    if (title && controller) title->SetText(controller->GetCurrentLanguageReadableName());
}

}  // namespace tally
