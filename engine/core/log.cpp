/*
 * Echoes a line to stderr if its level passes the threshold, then appends it to a bounded deque
 * under a rising sequence number. Queries walk from the newest entry back and stop at the first
 * one older than the mark.
 */
#include "engine/core/log.h"

#include <cstdio>

namespace engine {

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void Log::write(LogLevel level, std::string_view text) {
    if (echo_ && level >= echoFrom_) {
        std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(text.size()),
                     text.data());
    }
    lines_.push_back({level, std::string(text), next_++});
    // Each write adds one line, so dropping one restores the limit; next_ is untouched, so marks
    // taken earlier still compare correctly.
    if (lines_.size() > kMaxKeptLines) lines_.pop_front();
}

bool Log::contains(std::string_view text, std::uint64_t since) const {
    for (auto it = lines_.rbegin(); it != lines_.rend() && it->sequence >= since; ++it)
        if (it->text.find(text) != std::string::npos) return true;
    return false;
}

std::size_t Log::count(LogLevel level, std::uint64_t since) const {
    std::size_t n = 0;
    for (auto it = lines_.rbegin(); it != lines_.rend() && it->sequence >= since; ++it)
        if (it->level == level) ++n;
    return n;
}

}  // namespace engine
