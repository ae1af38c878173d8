/*
 * Looks keys up through the localization controller's instance, fetched anew on each call. TR
 * falls back to a fixed text, while Translated leaves the fallback to its caller.
 */
#include "languages/LC.h"

#include "languages/LocalizationController.h"

namespace tally {

std::string LC::TR(std::string_view str) {
    LocalizationController* controller = LocalizationController::instance();
    // Tested before the empty key, so without a controller an empty key gives "error" too.
    if (!controller) return "error";
    if (str.empty()) return {};
    return controller->Translate(controller->currentLocalization(), str);
}

std::optional<std::string> LC::Translated(std::string_view key) {
    LocalizationController* controller = LocalizationController::instance();
    if (!controller || !controller->currentLocalization() || !controller->HasKey(key))
        return std::nullopt;
    std::string text = controller->Translate(controller->currentLocalization(), key);
    if (text.empty() || text == key) return std::nullopt;
    return text;
}

}  // namespace tally
