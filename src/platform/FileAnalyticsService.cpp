/*
 * Appends events to a size-limited JSON lines file and reads them back. LogCustomEvent() opens the
 * file if needed, builds the record, lets MakeRoom() rotate or reopen, and then writes the line.
 * These steps share fd_, where -1 means closed, and tornTail_, which tells the next line whether
 * it must first end a broken one. Reading is static and uses neither: it opens the older and the
 * current file by path.
 */
#include "platform/FileAnalyticsService.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/Log.h"

namespace tally {

namespace json = boost::json;

namespace {

std::string UtcNowText() {
    using namespace std::chrono;
    auto now = system_clock::now();
    // The part below one second, which strftime cannot print: 1738346645123 ms since the epoch
    // gives 123, written as ".123Z".
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::time_t seconds = system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[40];
    std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
    std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(ms));
    return text;
}

}  // namespace

FileAnalyticsService::FileAnalyticsService(std::filesystem::path file, Log& log)
    : file_(std::move(file)), log_(&log) {}

FileAnalyticsService::~FileAnalyticsService() {
    if (fd_ >= 0) ::close(fd_);
}

bool FileAnalyticsService::Open() {
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    // Read access is needed for the pread below, which looks at the last byte. The mode given here
    // applies only when the call creates the file, hence the separate check of an existing one.
    fd_ = ::open(file_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        log_->Warning("Analytics: cannot open " + file_.string() + ": " + std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && (st.st_mode & 0777) != 0600) ::fchmod(fd_, 0600);
    tornTail_ = false;
    // An empty file has no tail to repair, and its size minus one would be no valid offset.
    if (::fstat(fd_, &st) == 0 && st.st_size > 0) {
        char last = '\n';
        if (::pread(fd_, &last, 1, st.st_size - 1) == 1) tornTail_ = last != '\n';
    }
    return true;
}

bool FileAnalyticsService::MakeRoom(std::size_t bytes) {
    struct stat mine {};
    // Without a size there is nothing to decide on, so the write is simply tried on the open
    // descriptor.
    if (::fstat(fd_, &mine) != 0) return true;
    struct stat named {};
    // The descriptor stays with its file through a rename, so device and inode show whether the
    // path still leads to the file being written.
    const bool same = ::stat(file_.c_str(), &named) == 0 && named.st_dev == mine.st_dev &&
                      named.st_ino == mine.st_ino;
    // An empty file takes a line of any length, since rotating would gain nothing. Otherwise the
    // sum decides: with 1048000 bytes in the file, 502 more fit under 1048576, while 602 more
    // cause a rotation.
    if (same &&
        (mine.st_size == 0 || static_cast<std::uintmax_t>(mine.st_size) + bytes <= kMaxBytes))
        return true;
    if (same) {
        std::error_code ec;
        std::filesystem::rename(file_, Older(), ec);
        if (ec) {
            log_->Warning("Analytics: cannot rotate " + file_.string() + ": " + ec.message());
            return false;
        }
    }
    // Rotated by this writer or by another one: go on in the new file.
    ::close(fd_);
    // Cleared before reopening, so that if Open() fails the next event tries again and the
    // destructor does not close the old number twice.
    fd_ = -1;
    return Open();
}

bool FileAnalyticsService::LogCustomEvent(std::string_view name, const json::object& parameters) {
    if (fd_ < 0 && !Open()) return false;
    json::object record;
    record["time"] = UtcNowText();
    record["name"] = name;
    record["parameters"] = parameters;
    // The writer escapes every control character, so a record never holds a raw newline.
    std::string body = json::serialize(record);
    // The 2 covers the closing newline and a possible leading one. This must come before the line
    // is built, because moving to another file sets tornTail_ anew.
    if (!MakeRoom(body.size() + 2)) return false;
    std::string line = tornTail_ ? "\n" : "";
    line += body;
    line += '\n';

    std::size_t done = 0;
    while (done < line.size()) {
        ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
        // A signal interrupted the call before any byte was written, so the same bytes are tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            log_->Warning("Analytics: cannot write to " + file_.string() + ": " +
                          (n < 0 ? std::strerror(errno) : "nothing written"));
            // Part of the line may be in the file: the next line must start on a fresh one.
            if (done > 0) tornTail_ = true;
            return false;
        }
        // A short write (a nearly full disk) is finished by the next call; until it is, the
        // file ends in a torn line.
        done += static_cast<std::size_t>(n);
        tornTail_ = done < line.size();
    }
    tornTail_ = false;
    return true;
}

FileAnalyticsService::Contents FileAnalyticsService::ReadAll(const std::filesystem::path& file) {
    Contents out;
    // The older file goes first to keep the records in the order of writing. Either file may be
    // absent; its call then adds nothing.
    ReadInto(file.string() + ".1", out);
    ReadInto(file, out);
    return out;
}

void FileAnalyticsService::ReadInto(const std::filesystem::path& file, Contents& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return;
    out.readable = true;
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();

    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {  // the last line lost its end in a crash
            ++out.skippedLines;
            break;
        }
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        // Blank lines are passed over without counting as skipped.
        if (line.empty()) continue;
        json::error_code ec;
        json::value v = json::parse(line, ec);
        const json::object* o = ec ? nullptr : v.if_object();
        const json::value* time = o ? o->if_contains("time") : nullptr;
        const json::value* name = o ? o->if_contains("name") : nullptr;
        const json::value* params = o ? o->if_contains("parameters") : nullptr;
        // A line counts only if all three members exist with the right types. A whole record, a
        // torn piece and another whole record, each ended by a newline, give two records and one
        // skipped line.
        if (!time || !time->is_string() || !name || !name->is_string() || !params ||
            !params->is_object()) {
            ++out.skippedLines;
            continue;
        }
        out.records.push_back({std::string(time->get_string()), std::string(name->get_string()),
                               params->get_object()});
    }
}

}  // namespace tally
