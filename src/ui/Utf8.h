#pragma once
// UTF-8 helpers for editing text by code point. Positions are byte offsets; every function
// keeps them on code point boundaries.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tally::utf8 {

// Length in bytes of the valid sequence starting at `pos`, or 0 when the bytes there are not
// valid UTF-8 (a stray continuation byte, an overlong or truncated sequence, a surrogate).
std::size_t SequenceLength(std::string_view text, std::size_t pos);
// The boundary after the code point at `pos` (text.size() at the end).
std::size_t Next(std::string_view text, std::size_t pos);
// The boundary before `pos` (0 at the start).
std::size_t Previous(std::string_view text, std::size_t pos);
std::size_t CountCodePoints(std::string_view text);
// The byte offset of the `index`-th code point (text.size() past the end).
std::size_t OffsetOfCodePoint(std::string_view text, std::size_t index);
// `text` with every invalid byte dropped.
std::string Sanitize(std::string_view text);
// Decodes the code point at `pos` of valid text.
uint32_t Decode(std::string_view text, std::size_t pos);
void Append(std::string& out, uint32_t codepoint);

}  // namespace tally::utf8
