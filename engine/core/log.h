// The debug log: info, warning and error lines, echoed to stderr and kept in memory so that
// tests and the scenario driver can read what was written.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
    std::uint64_t sequence;  ///< 0 for the first line ever written, counting up
};

class Log {
public:
    /// Lines kept in memory; older lines are dropped first.
    static constexpr std::size_t kMaxKeptLines = 100'000;

    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);

    /// Whether lines are echoed to stderr (default on).
    void setEcho(bool echo) { echo_ = echo; }
    /// The least level echoed (default Info: every line). Every line is kept either way.
    void setEchoLevel(LogLevel least) { echoFrom_ = least; }

    const std::deque<LogLine>& lines() const { return lines_; }
    /// Sequence number the next line will get; a mark to ask "since then".
    std::uint64_t nextSequence() const { return next_; }
    /// A kept line at or after `since` contains `text`.
    bool contains(std::string_view text, std::uint64_t since = 0) const;
    std::size_t count(LogLevel level, std::uint64_t since = 0) const;
    void clear() { lines_.clear(); }

private:
    std::deque<LogLine> lines_;
    std::uint64_t next_ = 0;
    bool echo_ = true;
    LogLevel echoFrom_ = LogLevel::Info;
};

const char* levelName(LogLevel level);

}  // namespace engine
