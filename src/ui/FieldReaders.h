#pragma once
// Readers for the toolkit's own field kinds, shared by its components.
#include <cstdint>
#include <string_view>

#include "ui/Painter.h"

namespace tally {

class Fields;

// "UpperLeft" ... "LowerRight".
bool ParseTextAnchor(std::string_view name, TextAnchor& out);
TextAnchor ReadTextAnchor(const Fields& fields, std::string_view key, TextAnchor fallback);
// A code point of the icon font written as hex ("F36C"); 0 (with a warning) for other text,
// 0 when absent.
uint32_t ReadIconGlyph(Fields& fields, std::string_view key);

}  // namespace tally
