#pragma once
// ServerText: what a text from OBS may look like by the time a text element shows it. OBS
// sends names of any length and content: a 1 MiB scene name would be shaped and laid out in
// full every time it changes, and a direction override (U+202E) in a name would reverse it on
// screen. These functions make the shown copy; the exact text stays where it is needed (the
// session's record keeps the names it sends back to OBS).
//
// Lengths count code points and a cut never splits a UTF-8 sequence; a byte that is not UTF-8
// counts as one code point (Cut keeps it, the shown copies turn it into U+FFFD). The controls that
// change the direction of what follows them (embeddings, overrides and isolates: U+202A to U+202E,
// U+2066 to U+2069) are taken out, so a server text cannot reorder itself or anything drawn next to
// it; the marks U+200E, U+200F and U+061C stay, since they only settle the direction of their
// neighbours inside the text.
#include <cstddef>
#include <string>
#include <string_view>

namespace tally::server_text {

// Code points of a name, a timecode or another short text shown at most, the ellipsis
// included.
inline constexpr std::size_t kShownCodePoints = 256;
// Code points of a whole reply shown in the message console at most.
inline constexpr std::size_t kConsoleCodePoints = 4096;

// The first `maxCodePoints` code points of `text`; a longer text keeps one code point less
// and ends with "…" (U+2026), so a cut is visible.
std::string Cut(std::string_view text, std::size_t maxCodePoints = kShownCodePoints);

// A short text from OBS as a button or the status strip shows it: cut, direction controls
// taken out, control characters (line breaks, tabs ...) shown as spaces so it keeps to its
// line.
std::string ForDisplay(std::string_view text);

// A reply as the message console shows it (JSON text, line breaks kept): cut to
// kConsoleCodePoints, each direction control written as its JSON escape ("\u202e"), which
// reads as the same JSON and cannot reorder the lines.
std::string ForConsole(std::string_view text);

// Whether `codepoint` is one of the controls taken out above.
bool IsDirectionControl(char32_t codepoint);

}  // namespace tally::server_text
