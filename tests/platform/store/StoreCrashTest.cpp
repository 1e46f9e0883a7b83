// The store under a process that dies mid-write, and under two processes at once. The
// children use the real Store in a temporary folder and report each finished write
// over a pipe; the parent then checks the file with the store and with SQLite itself.

#include "platform/log/Log.hpp"
#include "platform/store/Store.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <random>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

namespace sneak::test {
namespace {

namespace fs = std::filesystem;

class StoreCrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        Log::ClearCaptured();
        std::string pattern = (fs::temp_directory_path() / "sneak_crash_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        path = (dir / "store.db").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Files beside the store that a moved-aside store leaves.
    std::vector<std::string> AsideFiles() const {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find(".corrupt-") != std::string::npos)
                found.push_back(e.path().filename().string());
        return found;
    }

    // SQLite's own verdict on the file, read without the store.
    std::string Integrity() const {
        sqlite3* db = nullptr;
        std::string verdict = "cannot open";
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
                sqlite3_step(s) == SQLITE_ROW)
                verdict = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            else
                verdict = sqlite3_errmsg(db);
            sqlite3_finalize(s);
        }
        sqlite3_close(db);
        return verdict;
    }

    fs::path dir;
    std::string path;
};

// An error line that holds `piece`.
bool LoggedError(std::string_view piece) {
    for (const LogEntry& e : Log::Captured())
        if (e.level == LogLevel::Error && e.text.find(piece) != std::string::npos) return true;
    return false;
}

// Reads whole ints from a pipe until it closes; returns how many arrived.
int ReadReports(int fd, int& last) {
    int count = 0, value = 0;
    while (read(fd, &value, sizeof value) == ssize_t(sizeof value)) {
        last = value;
        ++count;
    }
    return count;
}

// A child that plays on: each step writes "Progress" then "Saved" and reports the step.
[[noreturn]] void WriteProgress(const std::string& path, int out, int steps) {
    Log::SetConsole(false);
    Store store(path);
    int n = store.GetInt("Saved");
    for (int i = 0; i < steps; ++i) {
        ++n;
        store.SetInt("Progress", n);
        store.SetInt("Saved", n);
        if (write(out, &n, sizeof n) != ssize_t(sizeof n)) _exit(3);
    }
    _exit(0);
}

int Kills() {
    const char* env = std::getenv("SNEAK_STORE_KILLS");
    return env && *env ? std::max(1, std::atoi(env)) : 200;
}

TEST_F(StoreCrashTest, EveryReportedWriteSurvivesSigkill) {
    std::mt19937 rng(20261224);
    int reported = 0; // the last step any child reported done
    const int kills = Kills();
    for (int round = 0; round < kills; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            WriteProgress(path, fds[1], 1 << 20);
        }
        close(fds[1]);
        // Kill after a random number of reports (0: while it opens), a random moment later.
        int wantReports = std::uniform_int_distribution<int>(0, 12)(rng);
        for (int got = 0, value = 0; got < wantReports; ++got) {
            if (read(fds[0], &value, sizeof value) != ssize_t(sizeof value)) break;
            reported = value;
        }
        usleep(std::uniform_int_distribution<useconds_t>(0, 1500)(rng));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ReadReports(fds[0], reported); // written before the kill, read after
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the child ended on its own";

        Store store(path);
        ASSERT_EQ(store.MovedAside(), "") << "round " << round;
        int progress = store.GetInt("Progress"), saved = store.GetInt("Saved");
        ASSERT_GE(saved, reported) << "round " << round << ": a reported write is lost";
        // A write in flight may have landed, but never more than one, and in order.
        ASSERT_LE(progress, saved + 1) << "round " << round;
        ASSERT_GE(progress, saved) << "round " << round;
        // The next child goes on from here; what it reports must come after this.
        reported = saved;
    }
    EXPECT_EQ(Integrity(), "ok");
    EXPECT_TRUE(AsideFiles().empty());
    EXPECT_FALSE(LoggedError("store"));
}

TEST_F(StoreCrashTest, TwoWritersShareOneStore) {
    constexpr int kSteps = 150;
    pid_t children[2];
    int fds[2][2];
    for (int c = 0; c < 2; ++c) {
        ASSERT_EQ(pipe(fds[c]), 0);
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            close(fds[c][0]);
            Log::SetConsole(false);
            Store store(path);
            const std::string key = c == 0 ? "A" : "B";
            // Says why on stderr, so that a failing run shows what the store said.
            auto fail = [&](const char* why, int code) {
                std::fprintf(stderr, "writer %d: %s\n", c, why);
                for (const LogEntry& e : Log::Captured())
                    std::fprintf(stderr, "writer %d log: %.*s\n", c, int(e.text.size()),
                                 e.text.data());
                _exit(code);
            };
            for (int n = 1; n <= kSteps; ++n) {
                store.SetInt(key, n);
                if (store.GetInt(key) != n) fail("a write did not land", 4);
                if (write(fds[c][1], &n, sizeof n) != ssize_t(sizeof n)) _exit(3);
            }
            if (!store.MovedAside().empty()) fail("the store was moved aside", 5);
            if (LoggedError("store")) fail("the store logged an error", 6);
            _exit(0);
        }
        close(fds[c][1]);
    }
    int last[2] = {0, 0};
    for (int c = 0; c < 2; ++c) {
        ReadReports(fds[c][0], last[c]);
        close(fds[c][0]);
        int status = 0;
        waitpid(children[c], &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "writer " << c << " failed (" << status << ")";
        EXPECT_EQ(last[c], kSteps) << "writer " << c << " stopped early";
    }
    Store store(path);
    EXPECT_EQ(store.MovedAside(), "");
    EXPECT_EQ(store.GetInt("A"), kSteps);
    EXPECT_EQ(store.GetInt("B"), kSteps);
    EXPECT_EQ(Integrity(), "ok");
    EXPECT_TRUE(AsideFiles().empty());
}

// Runs `sql` on the store file from a child process and holds it for `holdMs`; returns
// once the child has it.
pid_t HoldInChild(const std::string& path, const char* sql, int holdMs) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        sqlite3* db = nullptr;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK ||
            sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            _exit(2);
        char ready = 1;
        if (write(fds[1], &ready, 1) != 1) _exit(3);
        usleep(useconds_t(holdMs) * 1000);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        _exit(0);
    }
    close(fds[1]);
    char ready = 0;
    if (read(fds[0], &ready, 1) != 1) child = -1;
    close(fds[0]);
    return child;
}

// This process's (and its children's) files opened by SQLite without any fsync: the
// same unix file system, locks and shared memory, only the disk flushes are gone. For
// tests about what two writers do to each other, where nothing loses the page cache.
class NoSyncFiles {
public:
    NoSyncFiles() {
        base_ = sqlite3_vfs_find(nullptr);
        vfs_ = *base_;
        vfs_.zName = "sneak-test-nosync";
        vfs_.pNext = nullptr;
        vfs_.xOpen = &OpenFile;
        self_ = this;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~NoSyncFiles() {
        sqlite3_vfs_unregister(&vfs_);
        self_ = nullptr;
    }
    NoSyncFiles(const NoSyncFiles&) = delete;
    NoSyncFiles& operator=(const NoSyncFiles&) = delete;
    int Opened() const { return opened_; }

private:
    static int NoSync(sqlite3_file*, int) { return SQLITE_OK; }
    // The base file's own methods, with xSync doing nothing; one copy per kind of file.
    const sqlite3_io_methods* Without(const sqlite3_io_methods* m) {
        for (auto& [from, to] : methods_)
            if (from == m) return &to;
        sqlite3_io_methods copy = *m;
        copy.xSync = &NoSync;
        methods_.emplace_back(m, copy);
        return &methods_.back().second;
    }
    static int OpenFile(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags,
                        int* outFlags) {
        int rc = self_->base_->xOpen(self_->base_, name, file, flags, outFlags);
        if (file->pMethods) {
            file->pMethods = self_->Without(file->pMethods);
            ++self_->opened_;
        }
        return rc;
    }
    static inline NoSyncFiles* self_ = nullptr;
    sqlite3_vfs* base_ = nullptr;
    sqlite3_vfs vfs_{};
    std::list<std::pair<const sqlite3_io_methods*, sqlite3_io_methods>> methods_;
    int opened_ = 0;
};

// Two processes writing side by side, ten times over: every write either lands or is
// held and reported, and none is lost while both report success. Two rounds start while
// a third process holds the store past the busy timeout, so writes do wait too long.
TEST_F(StoreCrashTest, TwoWritersKeepEveryWrite) {
    // Contention, not the disk, is what loses writes: without fsync the 60,000 commits
    // take seconds instead of minutes. SNEAK_STORE_WRITES sets fewer for a quick run.
    NoSyncFiles noSync;
    const char* env = std::getenv("SNEAK_STORE_WRITES");
    const int kRounds = 10, kWrites = env && *env ? std::max(1, std::atoi(env)) : 3000;
    Store(path).SetInt("seed", 1);
    for (int round = 0; round < kRounds; ++round) {
        pid_t holder = 0;
        if (round == 3 || round == 7) {
            holder =
                HoldInChild(path, "BEGIN IMMEDIATE; UPDATE prefs SET value = 2 WHERE key = 'seed'",
                            Store::kBusyTimeoutMs + 500);
            ASSERT_GT(holder, 0) << "round " << round;
        }
        pid_t children[2];
        for (int c = 0; c < 2; ++c) {
            children[c] = fork();
            ASSERT_GE(children[c], 0);
            if (children[c] == 0) {
                Log::SetConsole(false);
                Store store(path);
                const std::string prefix = std::to_string(round) + (c ? "b" : "a");
                for (int n = 0; n < kWrites; ++n)
                    store.SetInt(prefix + std::to_string(n), n);
                // A write that waited too long is held, and saved once the other lets go.
                for (int tries = 0; tries < 10 && !store.RetryWrites(); ++tries) {
                }
                if (!store.WriteFailure().empty()) {
                    std::fprintf(stderr, "writer %d: %s\n", c, store.WriteFailure().c_str());
                    _exit(7);
                }
                _exit(0);
            }
        }
        for (pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        if (holder > 0) {
            int status = 0;
            waitpid(holder, &status, 0);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
    }
    Store store(path);
    EXPECT_EQ(store.GetInt("seed"), 2) << "the holder's own write is kept";
    auto all = store.All();
    EXPECT_EQ(all.size(), size_t(kRounds * 2 * kWrites + 1)) << "writes were lost";
    EXPECT_EQ(Integrity(), "ok");
    EXPECT_GT(noSync.Opened(), 0) << "the stores were opened through the test's files";
}

// Another process writing (or holding the write lock) while this one opens and writes:
// the store waits or says the store is in use, and never takes the file for corrupt.
TEST_F(StoreCrashTest, BusyStoreIsWaitedForOrReportedNeverMovedAside) {
    {
        Store seed(path);
        seed.SetInt("TotalUnlockedLevels", 4);
    }
    pid_t holder = HoldInChild(path, "BEGIN EXCLUSIVE; UPDATE prefs SET value = value", 3000);
    ASSERT_GT(holder, 0);
    {
        Store store(path);
        EXPECT_EQ(store.MovedAside(), "") << "a busy store was taken for a broken one";
        store.SetInt("PlayerCash", 7);
        bool waited = store.GetInt("TotalUnlockedLevels") == 4 && store.GetInt("PlayerCash") == 7;
        const std::string inUse = "store in use by another process";
        bool reported = store.Error().find(inUse) != std::string::npos || LoggedError(inUse);
        EXPECT_TRUE(waited || reported)
            << "neither waited for the store nor said it is in use; the store said \""
            << store.Error() << "\", the log " << Log::Captured().size() << " lines"
            << (Log::Captured().empty() ? ""
                                        : ", last: " + std::string(Log::Captured().back().text));
    }
    int status = 0;
    waitpid(holder, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(AsideFiles().empty());
    EXPECT_EQ(Integrity(), "ok");
    Store again(path);
    EXPECT_EQ(again.GetInt("TotalUnlockedLevels"), 4) << "saved progress lost";
}

// Writes are committed through a write-ahead log: the file says so to any reader.
TEST_F(StoreCrashTest, StoreUsesWriteAheadLog) {
    Store store(path);
    store.SetInt("Progress", 1);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal");
    sqlite3_finalize(s);
    sqlite3_close(db);
}

} // namespace
} // namespace sneak::test
