#include "events/CurrentLanguage.h"

namespace tally {

// Placeholder until the localization controller lands on this branch.
std::string CurrentLanguageName() { return {}; }

}  // namespace tally
