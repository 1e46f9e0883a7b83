#include "platform/log/Log.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace sneak {
namespace {

// Through many laps of both rings, the capture holds exactly the newest lines in order:
// never more lines than its limit, and every recent line whose text fits in half the
// ring (the rest of it may be the unused tail of a lap).
TEST(LogCaptureTest, KeepsTheNewestLinesThroughManyLaps) {
    struct Case {
        size_t lines, textBytes, longest;
    };
    const Case cases[] = {
        {8, 4096, 40},  // the line limit binds
        {1000, 64, 30}, // the text ring binds, lines nearly as long as half of it
        {50, 200, 25},  // both, in turn
        {4, 16, 16},    // lines as long as the ring
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("lines " + std::to_string(c.lines) + ", text " + std::to_string(c.textBytes));
        LogCapture capture(c.lines, c.textBytes);
        std::deque<std::string> added;
        std::mt19937 rng(7);
        for (int i = 0; i < 3000; ++i) {
            std::string text(rng() % (c.longest + 1), char('a' + i % 26));
            if (!text.empty()) text[0] = char('A' + i % 26);
            capture.Add(i % 3 ? LogLevel::Info : LogLevel::Error, text);
            added.push_back(text);

            ASSERT_FALSE(capture.empty());
            ASSERT_LE(capture.size(), c.lines);
            // What it holds is the tail of what was added, in order.
            const size_t skip = added.size() - capture.size();
            for (size_t k = 0; k < capture.size(); ++k) {
                ASSERT_EQ(capture[k].text, added[skip + k]) << "line " << k << " after " << i;
                const int n = int(skip + k);
                ASSERT_EQ(capture[k].level, n % 3 ? LogLevel::Info : LogLevel::Error);
            }
            size_t recent = 0, kept = 0;
            for (auto it = added.rbegin(); it != added.rend() && kept < c.lines; ++it, ++kept) {
                recent += std::max<size_t>(it->size(), 1);
                if (recent > c.textBytes / 2) break;
            }
            ASSERT_GE(capture.size(), kept) << "dropped a recent line after " << i;
        }
    }
}

TEST(LogCaptureTest, ALineLongerThanTheRingKeepsItsStartAndClearForgets) {
    LogCapture capture(4, 8);
    capture.Add(LogLevel::Info, "one");
    capture.Add(LogLevel::Warning, "a line of twenty-six bytes");
    ASSERT_EQ(capture.size(), 1u);
    EXPECT_EQ(capture.back().text, "a line o");
    EXPECT_EQ(capture.back().level, LogLevel::Warning);
    capture.Clear();
    EXPECT_TRUE(capture.empty());
    EXPECT_EQ(capture.begin(), capture.end());
    capture.Add(LogLevel::Info, "");
    capture.Add(LogLevel::Info, "two");
    ASSERT_EQ(capture.size(), 2u);
    EXPECT_EQ(capture[0].text, "");
    EXPECT_EQ(capture[1].text, "two");
}

// Text from data that reaches the log file stays one line of plain text: no terminal
// codes, no forged line, no reordering marks. The capture keeps the text as it was.
TEST(LogFileTest, ALineFromDataIsWrittenEscaped) {
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/sneak-log-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path file = fs::path(tmpl) / "game.log";
    std::string why;
    ASSERT_TRUE(Log::SetFile(file.string(), &why)) << why;
    const std::string raw = "type \x1b[31mred\n[info] forged \xe2\x80\xae!";
    Log::Error(raw);
    Log::SetFile("");
    std::ifstream in(file);
    std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(text, "[error] type \\x1b[31mred\\x0a[info] forged \\u{202e}!\n");
    EXPECT_EQ(Log::Captured().back().text, raw);
    fs::remove_all(tmpl);
}

} // namespace
} // namespace sneak
