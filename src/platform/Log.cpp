/*
 * Implements two log sinks, one printing to stderr and one collecting lines in memory for queries.
 * Each guards its work with its own mutex, so several threads may share a sink.
 */
#include "platform/Log.h"

#include <cstdio>

namespace tally {

void StderrLogSink::Write(LogLevel level, std::string_view line) {
    // Held across all three calls, so prefix, text and newline of one line are not mixed with
    // another thread's.
    std::lock_guard lock(mutex_);
    if (level == LogLevel::Warning) std::fputs("Warning: ", stderr);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

void MemoryLogSink::Write(LogLevel level, std::string_view line) {
    {
        std::lock_guard lock(mutex_);
        lines_.push_back({level, std::string(line)});
    }
    // The lock is already released, so slow output does not hold up readers. The explicit length
    // is needed because a string_view need not end in a null character.
    if (echo_) {
        std::fprintf(stderr, "%s%.*s\n", level == LogLevel::Warning ? "Warning: " : "",
                     static_cast<int>(line.size()), line.data());
    }
}

std::vector<MemoryLogSink::Line> MemoryLogSink::Lines() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, which stays valid while other threads go on logging.
    return lines_;
}

std::vector<std::string> MemoryLogSink::Texts(LogLevel level) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& l : lines_)
        if (l.level == level) out.push_back(l.text);
    return out;
}

int MemoryLogSink::Count(LogLevel level, std::string_view part) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& l : lines_)
        if (l.level == level && l.text.find(part) != std::string::npos) ++n;
    return n;
}

bool MemoryLogSink::Contains(std::string_view part) const {
    std::lock_guard lock(mutex_);
    for (const auto& l : lines_)
        if (l.text.find(part) != std::string::npos) return true;
    return false;
}

void MemoryLogSink::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace tally
