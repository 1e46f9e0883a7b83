#pragma once

#include <cstdio>
#include <deque>
#include <string>
#include <string_view>

namespace sneak {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

struct LogEntry {
    LogLevel level;
    std::string text;
};

// The game's log. Texts are written exactly as given; the level is a prefix on the
// console only. A captured copy lets tests and scenarios read back what was said.
class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Console output: on by default; scenarios and tests may silence it.
    static void SetConsole(bool on);
    // Also append every line to this file (empty path closes it). Only a regular file is
    // written: a FIFO or device is refused without waiting for a reader. False with the
    // reason in `error`.
    static bool SetFile(const std::string& path, std::string* error = nullptr);

    // The capture keeps the most recent lines only, so a long session cannot grow it without end.
    static constexpr size_t kCaptureLimit = 1 << 16;
    static const std::deque<LogEntry>& Captured();
    static void ClearCaptured();
    static bool Contains(LogLevel level, std::string_view text);
};

} // namespace sneak
