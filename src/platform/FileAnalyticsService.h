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
#include <filesystem>
#include <string>
#include <vector>

#include "platform/AnalyticsService.h"

namespace tally {

class Log;

class FileAnalyticsService : public IAnalyticsService {
public:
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
    // Reads every whole record of a file written by this service, oldest first.
    static Contents ReadAll(const std::filesystem::path& file);

private:
    bool Open();

    std::filesystem::path file_;
    Log* log_;
    int fd_ = -1;
    bool tornTail_ = false;  // the file does not end with a newline
};

}  // namespace tally
