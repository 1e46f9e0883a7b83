/*
 * Sends log lines to a capture in memory, to stderr and to an optional file. Write stores the raw
 * text in the capture first, then prints an escaped copy to the outputs that are on. All of Log's
 * functions share one LogState, which owns the open file and the capture.
 */
#include "platform/log/Log.hpp"

#include "platform/log/Printable.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sneak {

namespace {
struct LogState {
    bool console = true;
    std::FILE* file = nullptr;
    LogCapture captured{Log::kCaptureLimit, Log::kCaptureTextBytes};
    ~LogState() {
        if (file) std::fclose(file);
    }
};
// Built on the first call, so code that logs during static initialisation finds it ready.
LogState& State() {
    static LogState state;
    return state;
}
} // namespace

// The line count must be above zero, since positions are taken modulo it, and textBytes must fit
// the 32-bit offsets.
LogCapture::LogCapture(size_t lines, size_t textBytes)
    : lineCap_(lines), textCap_(textBytes), lines_(new Line[lines]), text_(new char[textBytes]) {}

LogEntry LogCapture::operator[](size_t i) const {
    const Line& l = At(i);
    return {l.level, std::string_view(text_.get() + l.offset, l.length)};
}

// Needs a line to drop. Its bytes become free simply because the next line's offset is now the
// oldest.
void LogCapture::DropOldest() {
    first_ = (first_ + 1) % lineCap_;
    --count_;
}

void LogCapture::Add(LogLevel level, std::string_view text) {
    if (text.size() > textCap_) text = text.substr(0, textCap_); // a line as long as the ring
    // Even an empty line takes one byte. Otherwise the write position could equal the oldest
    // offset without the ring being full.
    const size_t need = std::max<size_t>(text.size(), 1);
    if (count_ == lineCap_) DropOldest();
    // The live text runs from the oldest line's start round to write_; the new line needs
    // `need` free bytes in one piece, so the oldest lines go until it has them.
    for (;;) {
        if (count_ == 0) {
            if (write_ + need > textCap_) write_ = 0;
            break;
        }
        const size_t oldest = At(0).offset;
        // Here the live text wraps, and the only gap lies between write_ and the oldest line.
        if (oldest > write_) {
            if (oldest - write_ >= need) break;
            DropOldest();
        } else if (oldest < write_) {
            // With 10 bytes and lines of 4 at offsets 0 and 4, write_ is 8 and the tail has 2. A
            // third such line moves write_ to 0, drops the first line and takes bytes 0 to 3.
            if (textCap_ - write_ >= need) break;
            write_ = 0; // the tail stays unused this lap
        } else {
            DropOldest(); // full
        }
    }
    std::copy(text.begin(), text.end(), text_.get() + write_);
    lines_[(first_ + count_) % lineCap_] = {level, uint32_t(write_), uint32_t(text.size())};
    ++count_;
    write_ += need;
}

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
    s.captured.Add(level, text);
    if (!s.console && !s.file) return;
    // One line each, whatever data the text quotes: no forged lines, no terminal codes.
    const std::string line = Printable(text);
    if (s.console) std::fprintf(stderr, "[%s] %s\n", LogLevelName(level), line.c_str());
    if (s.file) {
        std::fprintf(s.file, "[%s] %s\n", LogLevelName(level), line.c_str());
        // Flushed line by line, so the file is up to date even if the process dies.
        std::fflush(s.file);
    }
}

void Log::SetConsole(bool on) {
    State().console = on;
}

bool Log::SetFile(const std::string& path, std::string* error) {
    LogState& s = State();
    // The old file is closed before the new one is tried, so after a failure there is no log file.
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
    // Asks about the open descriptor, not the path, so the file checked is the file written.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("not a regular file (a FIFO, socket or device)");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    s.file = ::fdopen(fd, "a");
    if (!s.file) {
        // Saved first because close may change errno.
        int e = errno;
        ::close(fd);
        return fail(std::strerror(e));
    }
    return true;
}

const LogCapture& Log::Captured() {
    return State().captured;
}
void Log::ClearCaptured() {
    State().captured.Clear();
}

bool Log::Contains(LogLevel level, std::string_view text) {
    for (const LogEntry& e : State().captured)
        if (e.level == level && e.text == text) return true;
    return false;
}

} // namespace sneak
