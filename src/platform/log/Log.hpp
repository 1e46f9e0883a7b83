#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace sneak {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

// A captured line. The text is the capture's own copy, valid until the capture drops the
// line (it is cleared, or the line is among the oldest once it is full).
struct LogEntry {
    LogLevel level;
    std::string_view text;
};

// The most recent lines, oldest first, in memory taken once: a ring of line records over
// a ring of text, so that a game logging in its steady frames asks the heap nothing. Once
// either ring is full the oldest lines make room.
class LogCapture {
public:
    LogCapture(size_t lines, size_t textBytes);

    void Add(LogLevel level, std::string_view text);
    void Clear() { first_ = count_ = 0; }

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    LogEntry operator[](size_t i) const;
    LogEntry back() const { return (*this)[count_ - 1]; }

    class Iterator {
    public:
        using value_type = LogEntry;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        Iterator(const LogCapture* c, size_t i) : capture_(c), index_(i) {}
        LogEntry operator*() const { return (*capture_)[index_]; }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++index_;
            return old;
        }
        bool operator==(const Iterator& o) const { return index_ == o.index_; }

    private:
        const LogCapture* capture_ = nullptr;
        size_t index_ = 0;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, count_}; }

private:
    struct Line {
        LogLevel level;
        uint32_t offset, length;
    };
    const Line& At(size_t i) const { return lines_[(first_ + i) % lineCap_]; }
    void DropOldest();

    size_t lineCap_, textCap_;
    std::unique_ptr<Line[]> lines_;
    std::unique_ptr<char[]> text_;
    size_t first_ = 0, count_ = 0;
    size_t write_ = 0; // where the next line's text goes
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

    // The capture keeps the most recent lines only (and at most this much of their text),
    // so a long session cannot grow it without end.
    static constexpr size_t kCaptureLimit = 1 << 16;
    static constexpr size_t kCaptureTextBytes = 2 << 20;
    static const LogCapture& Captured();
    static void ClearCaptured();
    static bool Contains(LogLevel level, std::string_view text);
};

} // namespace sneak
