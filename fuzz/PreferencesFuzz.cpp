// The preference file as it is found at start: whatever can be read is kept, a file that
// cannot be read is moved aside, and what the store saves reads back as the same values.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "FuzzSupport.h"
#include "platform/FilePreferences.h"

using namespace tally;
namespace fs = std::filesystem;

namespace {

fs::path Folder() {
    static const fs::path folder = [] {
        // In memory when the machine has it: every save flushes the file and its folder.
        std::error_code ec;
        fs::path base =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path dir = base / ("tally-fuzz-prefs-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        return dir;
    }();
    return folder;
}

void WriteFile(const fs::path& file, std::string_view text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path dir = Folder();
    const fs::path file = dir / "prefs.json";
    fs::remove_all(dir);
    fs::create_directories(dir);
    WriteFile(file, fuzz::AsText(data, size));

    MemoryLogSink sink{false};
    Log log{sink};
    FilePreferences first(file, log);
    // Whatever was kept survives a save and a new start unchanged.
    first.SetString("server.ip", "127.0.0.1");
    if (!first.Save()) fuzz::Fail("the store could not save");
    FilePreferences second(file, log);
    if (FilePreferences::Serialize(second.Values()) != FilePreferences::Serialize(first.Values()))
        fuzz::Fail("saved values do not read back as themselves");
    if (second.GetString("server.ip") != "127.0.0.1") fuzz::Fail("a saved key is lost");
    return 0;
}
