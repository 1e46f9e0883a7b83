#include "client/Recorder.hpp"
#include "platform/app/Scenario.hpp"
#include "platform/log/Log.hpp"
#include "support/FullDisk.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include <fstream>
#include <functional>

namespace sneak::client {
namespace {

namespace fs = std::filesystem;

class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        char tmpl[] = "/tmp/sneak-recorder-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        file = dir / "session.scn";
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir, file;
};

// Keys with spaces, quotes, newlines and a would-be injected line, over a simulated hour
// of frames: the script stays small, and a replay restores and checks every key.
TEST_F(RecorderTest, AnHourWithOddKeysReplays) {
    test::TestEngine played;
    Store& store = played->GetStore();
    const std::string keys[] = {"a b",      "q\"uote\\", "new\nline", "x 1\nstore set injected 42",
                                "\x1b[31m", "#hash"};
    for (size_t i = 0; i < std::size(keys); ++i)
        store.SetInt(keys[i], int(i) + 1);
    Recorder rec;
    std::string error;
    ASSERT_TRUE(rec.Open(file, false, error)) << error;
    rec.Begin(*played);
    for (int frame = 0; frame < 60 * 3600; ++frame)
        rec.Step(frame % 1000 == 999 ? 1.0f / 30 : 1.0f / 60);
    rec.End(*played);
    ASSERT_TRUE(rec.Failure().empty()) << rec.Failure();
    ASSERT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(file.string() + ".part"));
    EXPECT_LT(fs::file_size(file), 64u * 1024) << "runs of equal frames are one line";

    test::TestEngine replay;
    ScenarioRunner runner(*replay);
    ASSERT_TRUE(runner.RunFile(file)) << runner.LastError();
    for (size_t i = 0; i < std::size(keys); ++i)
        EXPECT_EQ(replay->GetStore().GetInt(keys[i]), int(i) + 1) << i;
    EXPECT_FALSE(replay->GetStore().HasKey("injected"));
    EXPECT_NEAR(replay->GetClock().RealTime(), 3600 + 216 * (1.0 / 30 - 1.0 / 60), 1);
}

// A file, a link to one or a link to nowhere at the target: refused without --force,
// and what the link points at is left as it was.
TEST_F(RecorderTest, AnExistingFileIsKeptUnlessReplaced) {
    const fs::path precious = dir / "precious.txt";
    auto read = [](const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::function<void()> targets[] = {
        [&] { std::ofstream(file) << "precious"; },
        [&] { fs::create_symlink(precious, file); },
        [&] { fs::create_symlink(dir / "nowhere", file); },
    };
    for (size_t i = 0; i < std::size(targets); ++i) {
        SCOPED_TRACE(i);
        fs::remove(file);
        std::ofstream(precious) << "precious";
        targets[i]();
        Recorder rec;
        std::string error;
        EXPECT_FALSE(rec.Open(file, false, error));
        EXPECT_NE(error.find("--force"), std::string::npos) << error;
        EXPECT_EQ(read(precious), "precious");
        EXPECT_FALSE(fs::exists(dir / "nowhere"));
        EXPECT_FALSE(fs::exists(file.string() + ".part"));
    }
    fs::remove(file);
    std::ofstream(file) << "precious";
    Recorder rec;
    std::string error;
    EXPECT_TRUE(rec.Open(file, true, error)) << error;
}

// On a full disk (a file-size limit: writes fail with EFBIG) the recording stops with the
// system's reason, and neither the target nor the temporary file is left half written.
TEST_F(RecorderTest, AFullDiskStopsTheRecordingWithItsReason) {
    std::string said = test::SayWithFileLimit(512, [&] {
        test::TestEngine played;
        for (int i = 0; i < 200; ++i)
            played->GetStore().SetInt("key" + std::to_string(i), i);
        Recorder rec;
        std::string why;
        if (!rec.Open(file, false, why)) why = "open: " + why;
        rec.Begin(*played);
        for (int frame = 0; frame < 1000; ++frame) {
            rec.Line("mouse-move 1 " + std::to_string(frame));
            rec.Step(1.0f / 60);
        }
        rec.End(*played);
        return why + rec.Failure();
    });
    EXPECT_NE(said.find("stopped: " + std::string(std::strerror(EFBIG))), std::string::npos)
        << said;
    EXPECT_FALSE(fs::exists(file)) << "no half recording in place";
    EXPECT_FALSE(fs::exists(file.string() + ".part"));
}

} // namespace
} // namespace sneak::client
