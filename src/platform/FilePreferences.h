#pragma once
// The preference store kept in one JSON file: a flat object whose members are the keys, each a
// text or an integer. Save() writes a temporary file beside it, flushes it to disk and renames
// it over the old one, so a crash at any moment leaves the old or the new file, never half of
// one. A file that cannot be read as such an object is moved aside (kept, not deleted) with a
// warning, and the store starts empty. UI thread only.
#include <filesystem>

#include "platform/MemoryPreferences.h"

namespace tally {

class Log;

class FilePreferences : public MemoryPreferences {
public:
    FilePreferences(std::filesystem::path file, Log& log);
    bool Save() override;
    const std::filesystem::path& File() const { return file_; }

    // The text Save() writes for these values (also used by tests and tools).
    static std::string Serialize(const std::map<std::string, Value, std::less<>>& values);

private:
    void LoadFile();
    void MoveAside(const std::string& why);

    std::filesystem::path file_;
    Log* log_;
};

}  // namespace tally
