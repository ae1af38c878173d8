/*
 * Hands the component types for locale control, translated texts, language buttons and layout
 * direction to the caller's registry in a single call.
 */
#include "languages/LanguagesComponents.h"

#include "engine/ComponentRegistry.h"
#include "languages/LanguageButton.h"
#include "languages/LocalazableUIText.h"
#include "languages/LocalizationController.h"
#include "languages/TextDirectionFollower.h"

namespace tally {

void RegisterLanguagesComponents(ComponentRegistry& registry) {
    registry.Register<LocalizationController>();
    registry.Register<LocalazableUIText>();
    registry.Register<LanguageButton>();
    registry.Register<TextDirectionFollower>();
}

}  // namespace tally
