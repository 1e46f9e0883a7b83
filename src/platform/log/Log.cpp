#include "platform/log/Log.hpp"

namespace sneak {

namespace {
struct LogState {
    bool console = true;
    std::FILE* file = nullptr;
    std::deque<LogEntry> captured;
    ~LogState() {
        if (file) std::fclose(file);
    }
};
LogState& State() {
    static LogState state;
    return state;
}
} // namespace

const char* LogLevelName(LogLevel level) {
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

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    if (s.captured.size() >= Log::kCaptureLimit) s.captured.pop_front();
    s.captured.push_back({level, std::string(text)});
    if (s.console)
        std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), int(text.size()), text.data());
    if (s.file) {
        std::fprintf(s.file, "[%s] %.*s\n", LogLevelName(level), int(text.size()), text.data());
        std::fflush(s.file);
    }
}

void Log::SetConsole(bool on) {
    State().console = on;
}

bool Log::SetFile(const std::string& path) {
    LogState& s = State();
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "a");
    return s.file != nullptr;
}

const std::deque<LogEntry>& Log::Captured() {
    return State().captured;
}
void Log::ClearCaptured() {
    State().captured.clear();
}

bool Log::Contains(LogLevel level, std::string_view text) {
    for (const LogEntry& e : State().captured)
        if (e.level == level && e.text == text) return true;
    return false;
}

} // namespace sneak
