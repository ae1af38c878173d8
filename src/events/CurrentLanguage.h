#pragma once
// The name of the app's current locale, as the localization controller reports it; empty when
// no controller or no locale is loaded.
#include <string>

namespace tally {

std::string CurrentLanguageName();

}  // namespace tally
