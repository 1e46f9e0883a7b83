#include "client/Recorder.hpp"
#include "platform/app/Scenario.hpp"
#include "platform/log/Log.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <fstream>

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

TEST_F(RecorderTest, AnExistingFileIsKeptUnlessReplaced) {
    std::ofstream(file) << "precious";
    Recorder rec;
    std::string error;
    EXPECT_FALSE(rec.Open(file, false, error));
    EXPECT_NE(error.find("--force"), std::string::npos) << error;
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
    EXPECT_TRUE(rec.Open(file, true, error)) << error;
}

} // namespace
} // namespace sneak::client
