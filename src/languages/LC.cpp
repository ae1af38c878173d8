#include "languages/LC.h"

#include "languages/LocalizationController.h"

namespace tally {

std::string LC::TR(std::string_view str) {
    LocalizationController* controller = LocalizationController::instance();
    if (!controller) return "error";
    if (str.empty()) return {};
    return controller->Translate(controller->currentLocalization(), str);
}

}  // namespace tally
