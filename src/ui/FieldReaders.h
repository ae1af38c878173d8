#pragma once
// Readers for the toolkit's own field kinds, shared by its components.
#include <string_view>

#include "ui/Painter.h"

namespace tally {

class Fields;

// "UpperLeft" ... "LowerRight".
bool ParseTextAnchor(std::string_view name, TextAnchor& out);
TextAnchor ReadTextAnchor(const Fields& fields, std::string_view key, TextAnchor fallback);

}  // namespace tally
