#pragma once
// The platform log: plain text lines, as information or as warnings.
// Thread: any thread may write; lines from one thread keep their order.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tally {

enum class LogLevel { Info, Warning };

class ILogSink {
public:
    virtual ~ILogSink() = default;
    virtual void Write(LogLevel level, std::string_view line) = 0;
};

class Log {
public:
    explicit Log(ILogSink& sink) : sink_(&sink) {}
    void Info(std::string_view line) { sink_->Write(LogLevel::Info, line); }
    void Warning(std::string_view line) { sink_->Write(LogLevel::Warning, line); }
    ILogSink& Sink() const { return *sink_; }

private:
    ILogSink* sink_;
};

// Writes "line" for information and "Warning: line" for warnings to stderr.
class StderrLogSink : public ILogSink {
public:
    void Write(LogLevel level, std::string_view line) override;

private:
    std::mutex mutex_;
};

// Keeps every line so tests can read what was logged; optionally echoes to stderr.
class MemoryLogSink : public ILogSink {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    explicit MemoryLogSink(bool echo = false) : echo_(echo) {}
    void Write(LogLevel level, std::string_view line) override;

    std::vector<Line> Lines() const;
    std::vector<std::string> Texts(LogLevel level) const;
    // Number of lines of the given level that contain `part`.
    int Count(LogLevel level, std::string_view part) const;
    bool Contains(std::string_view part) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    bool echo_;
};

}  // namespace tally
