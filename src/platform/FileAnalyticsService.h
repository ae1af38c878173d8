#pragma once
// FileAnalyticsService: the local analytics service. Each custom event becomes one line of
// compact JSON appended to one file, and nothing leaves the device:
//   {"time":"2025-01-31T18:04:05.123Z","name":"ConnectionOpened","parameters":{...}}\n
// "time" is the wall-clock time in UTC with milliseconds.
//
// Crash safety: the file is opened with O_APPEND and each line goes out in one write() call,
// so lines of this and any other writer never interleave. A crash (or a full disk) can still
// leave the last line without its newline; the next writer that finds such a torn tail starts
// its first line with a newline, so the torn part stays one line of its own, and ReadAll()
// skips every line that is not a whole record. The file is opened at the first event, so a run
// that sends nothing creates nothing. UI thread only.
//
// Size: a line that would take the file past kMaxBytes (1 MiB) first renames it to the one older
// file, "<file>.1" (replacing the one before), and starts a new file; ReadAll() reads the older
// file, then the current one. A writer whose file another writer rotated follows it to the new
// file. Privacy: the records hold the user's and the session's ids, so the file is made
// readable by its owner only (0600), also when an older version left it readable by everyone.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/AnalyticsService.h"

namespace tally {

class Log;

class FileAnalyticsService : public IAnalyticsService {
public:
    static constexpr std::uintmax_t kMaxBytes = 1024 * 1024;

    FileAnalyticsService(std::filesystem::path file, Log& log);
    ~FileAnalyticsService() override;
    FileAnalyticsService(const FileAnalyticsService&) = delete;
    FileAnalyticsService& operator=(const FileAnalyticsService&) = delete;

    // False (with a warning in the log) when the line could not be written whole.
    bool LogCustomEvent(std::string_view name, const boost::json::object& parameters) override;
    const std::filesystem::path& File() const { return file_; }

    struct Record {
        std::string time;
        std::string name;
        boost::json::object parameters;
    };
    struct Contents {
        std::vector<Record> records;
        int skippedLines = 0;   // torn or unreadable lines
        bool readable = false;  // false when the file could not be opened (or does not exist)
    };
    // Reads every whole record of a file written by this service and of its older file, oldest
    // first. `readable` is true when either could be read.
    static Contents ReadAll(const std::filesystem::path& file);

private:
    bool Open();
    // Makes room for `bytes` more: rotates when the file would pass kMaxBytes, and reopens when
    // another writer rotated it. False (logged) when the file cannot be used.
    bool MakeRoom(std::size_t bytes);
    std::filesystem::path Older() const { return file_.string() + ".1"; }
    static void ReadInto(const std::filesystem::path& file, Contents& out);

    std::filesystem::path file_;
    Log* log_;
    int fd_ = -1;
    bool tornTail_ = false;  // the file does not end with a newline
};

}  // namespace tally
