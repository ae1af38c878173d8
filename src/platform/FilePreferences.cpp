/*
 * Fills the in-memory values from a JSON file once, at construction, and writes all of them back
 * on each Save(). Loading either accepts the file as an object, dropping single members of other
 * types, or moves it aside and leaves the values empty. Saving goes through a temporary file whose
 * contents reach the disk before the rename makes them visible under the real name.
 */
#include "platform/FilePreferences.h"

#include <fcntl.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/Log.h"

namespace tally {

namespace json = boost::json;

namespace {

// Repeats write() until all bytes are out, since one call may take only part of them. On failure
// errno still holds the cause, which Save() reports.
bool WriteAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Flushes the directory entry, so that the rename itself survives a power loss. It is a best
// effort: a failure here does not make the save fail.
void SyncDirectory(const std::filesystem::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

FilePreferences::FilePreferences(std::filesystem::path file, Log& log)
    : file_(std::move(file)), log_(&log) {
    LoadFile();
}

void FilePreferences::LoadFile() {
    std::error_code ec;
    // A missing file is the normal first start and gives no warning. A failed check also counts as
    // missing.
    if (!std::filesystem::exists(file_, ec)) return;
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
        MoveAside("cannot be opened");
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    json::error_code perr;
    json::value v = json::parse(text.str(), perr);
    // An empty file ends up here too, because empty text is not valid JSON.
    if (perr || !v.is_object()) {
        MoveAside(perr ? "is not valid JSON (" + perr.message() + ")" : "is not a JSON object");
        return;
    }
    for (const auto& [key, value] : v.get_object()) {
        if (value.is_string()) {
            // Integers must fit 32 bits: 2147483647 is kept, 2147483648 is ignored. An ignored
            // member never enters values_, so the next successful save writes the file without it.
            values_[std::string(key)] = std::string(value.get_string());
        } else if (value.is_int64() && value.get_int64() >= std::numeric_limits<int32_t>::min() &&
                   value.get_int64() <= std::numeric_limits<int32_t>::max()) {
            values_[std::string(key)] = static_cast<int32_t>(value.get_int64());
        } else {
            log_->Warning("Preferences: ignoring \"" + std::string(key) + "\" in " +
                          file_.string() + ": neither a text nor a 32-bit integer");
        }
    }
}

void FilePreferences::MoveAside(const std::string& why) {
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    std::filesystem::path aside = file_;
    // Appends to the file name instead of adding a path part: "prefs.json" becomes
    // "prefs.json.unreadable-1700000000", in the same directory.
    aside += ".unreadable-" + std::to_string(stamp);
    std::error_code ec;
    std::filesystem::rename(file_, aside, ec);
    log_->Warning("Preferences: " + file_.string() + " " + why + "; kept it as " + aside.string() +
                  " and starting from defaults");
    values_.clear();
}

std::string FilePreferences::Serialize(const std::map<std::string, Value, std::less<>>& values) {
    json::object o;
    // The map iterates in key order, so equal values always give the same text, such as
    // {"a":1,"b":"x"} and a newline.
    for (const auto& [key, value] : values) {
        if (const auto* s = std::get_if<std::string>(&value))
            o[key] = *s;
        else
            o[key] = std::get<int32_t>(value);
    }
    return json::serialize(o) + "\n";
}

bool FilePreferences::Save() {
    std::error_code ec;
    std::filesystem::path dir = file_.parent_path();
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    std::filesystem::path temp = file_;
    // The temporary file sits in the same directory because rename() cannot move a file across
    // file systems.
    temp += ".tmp";
    std::string data = Serialize(values_);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The order matters: without the fsync before the rename, a crash could leave the new name
    // pointing at incomplete data.
    bool ok = fd >= 0 && WriteAll(fd, data) && ::fsync(fd) == 0;
    // Kept now because close() may overwrite errno before the warning is built.
    int saved = errno;
    if (fd >= 0) ::close(fd);
    if (ok && ::rename(temp.c_str(), file_.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        log_->Warning("Preferences: cannot save " + file_.string() + ": " + std::strerror(saved));
        ::unlink(temp.c_str());
        // Not retried every frame: the next write, an explicit save or the exit save tries again.
        dirty_ = false;
        return false;
    }
    SyncDirectory(dir.empty() ? std::filesystem::path(".") : dir);
    MemoryPreferences::Save();
    return true;
}

}  // namespace tally
