#pragma once
// Where the app finds what it ships with. An installed app lives in <prefix>/bin with its
// assets in <prefix>/share/tally; the build tree mirrors that with <build>/share/tally, a link
// to the source tree's assets, so the same lookup serves both and no build path is compiled in.
#include <filesystem>

namespace tally {

// The folder of the running executable (empty when the system cannot tell).
std::filesystem::path ExecutableDir();

// $TALLY_ASSETS when set; else the first share/tally beside or above the executable's folder
// (bin/../share/tally first) that holds the main screen; else empty.
std::filesystem::path FindAssetDir();

}  // namespace tally
