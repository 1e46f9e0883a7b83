#include "platform/store/Store.hpp"
#include "platform/log/Log.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace sneak::test {
namespace {

namespace fs = std::filesystem;

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        Log::ClearCaptured();
        // The pid keeps test runs of other checkouts on this machine apart.
        dir = fs::temp_directory_path() /
              ("sneak_store_" + std::to_string(::getpid()) + "_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "store.db").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    std::string path;
};

TEST_F(StoreTest, WritesSurviveReopen) {
    {
        Store store(path);
        EXPECT_EQ(store.GetInt("TotalUnlockedLevels"), 0);
        EXPECT_EQ(store.GetInt("TotalUnlockedLevels", 5), 5) << "absent reads the default";
        store.SetInt("TotalUnlockedLevels", 3);
        store.SetInt("TotalUnlockedLevels", 4);
        store.SetInt("PlayerCash", -20);
    }
    Store again(path);
    EXPECT_EQ(again.GetInt("TotalUnlockedLevels"), 4);
    EXPECT_EQ(again.GetInt("PlayerCash"), -20);
    EXPECT_TRUE(again.HasKey("PlayerCash"));
    again.DeleteAll();
    EXPECT_FALSE(again.HasKey("PlayerCash"));
    EXPECT_EQ(again.GetInt("TotalUnlockedLevels", 1), 1);
}

TEST_F(StoreTest, KeysAreDataNotSql) {
    Store store(path);
    const std::string nasty = "x'); DROP TABLE prefs; --";
    store.SetInt(nasty, 9);
    store.SetInt("other", 1);
    EXPECT_EQ(store.GetInt(nasty), 9);
    EXPECT_EQ(store.GetInt("other"), 1);
}

TEST_F(StoreTest, CorruptFileIsMovedAsideAndAFreshStoreStarts) {
    {
        std::ofstream out(path, std::ios::binary);
        out << "this is not a database, just some text that happens to be here";
    }
    Store store(path);
    ASSERT_FALSE(store.MovedAside().empty());
    EXPECT_TRUE(fs::exists(store.MovedAside())) << "the broken file is kept, not deleted";
    EXPECT_EQ(store.GetInt("Once"), 0);
    store.SetInt("Once", 1);
    EXPECT_EQ(Store(path).GetInt("Once"), 1) << "the fresh store works and persists";

    bool logged = false;
    for (const LogEntry& e : Log::Captured())
        if (e.level == LogLevel::Error && e.text.find(path) != std::string::npos &&
            e.text.find(store.MovedAside()) != std::string::npos)
            logged = true;
    EXPECT_TRUE(logged) << "an error line names both paths";
}

TEST_F(StoreTest, DamagedDatabaseIsMovedAside) {
    {
        Store store(path);
        for (int i = 0; i < 200; ++i)
            store.SetInt("key" + std::to_string(i), i);
    }
    // Scribble over the middle of the file, past the header.
    {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(1024);
        std::string junk(4096, '\x5a');
        f.write(junk.data(), std::streamsize(junk.size()));
    }
    Store store(path);
    EXPECT_FALSE(store.MovedAside().empty());
    EXPECT_EQ(store.GetInt("key5"), 0);
}

} // namespace
} // namespace sneak::test
