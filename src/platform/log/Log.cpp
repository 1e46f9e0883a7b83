#include "platform/log/Log.hpp"

#include "platform/log/Printable.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
    if (!s.console && !s.file) return;
    // One line each, whatever data the text quotes: no forged lines, no terminal codes.
    const std::string line = Printable(text);
    if (s.console) std::fprintf(stderr, "[%s] %s\n", LogLevelName(level), line.c_str());
    if (s.file) {
        std::fprintf(s.file, "[%s] %s\n", LogLevelName(level), line.c_str());
        std::fflush(s.file);
    }
}

void Log::SetConsole(bool on) {
    State().console = on;
}

bool Log::SetFile(const std::string& path, std::string* error) {
    LogState& s = State();
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    if (path.empty()) return true;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // Non-blocking, so opening a FIFO never waits for its reader.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC,
                    0644);
    if (fd < 0) return fail(std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("not a regular file (a FIFO, socket or device)");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    s.file = ::fdopen(fd, "a");
    if (!s.file) {
        int e = errno;
        ::close(fd);
        return fail(std::strerror(e));
    }
    return true;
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
