#include "events/CurrentLanguage.h"

#include "languages/LocalizationController.h"

namespace tally {

std::string CurrentLanguageName() {
    // No controller on the screen (or not yet created) is no reason to lose the event.
    const LocalizationController* controller = LocalizationController::instance();
    return controller ? controller->GetCurrentLanguageKeyName() : std::string();
}

}  // namespace tally
