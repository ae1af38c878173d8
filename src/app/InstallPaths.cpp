/*
 * Finds the asset folder from the environment or by climbing from the running binary's own
 * location, which the kernel's /proc/self/exe link gives.
 */
#include "app/InstallPaths.h"

#include <cstdlib>
#include <system_error>

namespace tally {

namespace {

// bin/.. covers an install; the build tree's binaries sit up to three folders below its root.
constexpr int kLevelsUp = 4;

bool HoldsAssets(const std::filesystem::path& dir) {
    // The error_code overload keeps a missing or unreadable folder from throwing; it just counts
    // as not holding the assets.
    std::error_code error;
    return std::filesystem::is_regular_file(dir / "screens" / "main.json", error);
}

}  // namespace

std::filesystem::path ExecutableDir() {
    std::error_code error;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : exe.parent_path();
}

std::filesystem::path FindAssetDir() {
    const char* env = std::getenv("TALLY_ASSETS");
    // An empty variable counts as unset; a set one is taken as it stands, without looking for the
    // main screen.
    if (env && *env) return std::filesystem::path(env);
    auto dir = ExecutableDir();
    // For /opt/t/bin the candidates are /opt/t/share/tally, /opt/share/tally and /share/tally; an
    // empty dir skips the search.
    for (int level = 0; level < kLevelsUp && !dir.empty(); ++level) {
        auto candidate = dir.parent_path() / "share" / "tally";
        if (HoldsAssets(candidate)) return candidate;
        // The root is its own parent, so climbing further would only repeat the same candidate.
        if (dir == dir.parent_path()) break;
        dir = dir.parent_path();
    }
    return {};
}

}  // namespace tally
