/*
 * Checks the SQLite-backed store through its public calls while the file beneath it is healthy,
 * damaged, locked, foreign, newer or on a full disk. The fixture gives each test an empty folder;
 * tests prepare or inspect the file there with raw bytes or a second SQLite connection, then open
 * it through the store and compare values, error texts and the folder listing. For lock tests a
 * forked child holds the file and signals over a pipe once it has the lock, so the parent must
 * wait for that signal before it opens or writes, and reap the child afterwards.
 */
#include "platform/store/Store.hpp"
#include "platform/app/Scenario.hpp"
#include "platform/log/Log.hpp"
#include "support/FullDisk.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

namespace sneak::test {
namespace {

namespace fs = std::filesystem;

// Holds what the store tests share: a private folder, the store path inside it, and helpers that
// touch files without going through the store. The static helpers can also be used from lambdas
// that capture nothing.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        // Some tests search the captured log for an error line, so lines left by an earlier test
        // must not be there to match.
        Log::ClearCaptured();
        // The pid keeps test runs of other checkouts on this machine apart.
        dir = fs::temp_directory_path() /
              ("sneak_store_" + std::to_string(::getpid()) + "_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A process id can come round again, so a folder left by a run that died is cleared before
        // use.
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "store.db").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    // A failed open is recorded with the store's own reason but does not end the test, and the
    // caller then gets null. Tests that expect a failure call Store::Open themselves.
    std::unique_ptr<Store> Open(const std::string& p) {
        std::string error;
        auto store = Store::Open(p, error);
        EXPECT_TRUE(store) << error;
        return store;
    }
    // Every file in the test folder, so a test sees what was renamed or created.
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        // Directory iteration has no fixed order; sorting lets two listings be compared directly.
        std::sort(names.begin(), names.end());
        return names;
    }
    void WriteText(const std::string& p, const std::string& text) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << text;
    }
    static std::string ReadText(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Runs `sql` on the file as another program would; the error text or empty.
    static std::string Sql(const std::string& p, const char* sql) {
        sqlite3* db = nullptr;
        std::string error;
        // SQLite usually hands back a connection even when opening fails, and it carries the error
        // text; it is null when there was no memory for it. The text is copied before the close
        // because it belongs to the connection. Closing null does nothing.
        if (sqlite3_open(p.c_str(), &db) != SQLITE_OK ||
            sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            error = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return error;
    }
    static void PokeByte(const std::string& p, long at, char value) {
        // Opening for both reading and writing keeps the existing bytes, where writing alone would
        // empty the file. One byte changes and the length stays the same, provided the position
        // lies inside the file.
        std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(at);
        f.put(value);
    }

    fs::path dir;
    std::string path;
};

// The inner block closes the first store, so the values read afterwards come from the file and not
// from memory. The second write to TotalUnlockedLevels must replace the 3, leaving 4.
TEST_F(StoreTest, WritesSurviveReopen) {
    {
        auto store = Open(path);
        EXPECT_EQ(store->GetInt("TotalUnlockedLevels"), 0);
        EXPECT_EQ(store->GetInt("TotalUnlockedLevels", 5), 5) << "absent reads the default";
        store->SetInt("TotalUnlockedLevels", 3);
        store->SetInt("TotalUnlockedLevels", 4);
        store->SetInt("PlayerCash", -20);
    }
    auto again = Open(path);
    EXPECT_EQ(again->GetInt("TotalUnlockedLevels"), 4);
    EXPECT_EQ(again->GetInt("PlayerCash"), -20);
    EXPECT_TRUE(again->HasKey("PlayerCash"));
    again->DeleteAll();
    EXPECT_FALSE(again->HasKey("PlayerCash"));
    EXPECT_EQ(again->GetInt("TotalUnlockedLevels", 1), 1);
}

TEST_F(StoreTest, KeysAreDataNotSql) {
    auto store = Open(path);
    // Pasted between quotes in a statement, this key would close the string and drop the table.
    // Reading back both keys shows that it was bound as a value and that the table is still there.
    const std::string nasty = "x'); DROP TABLE prefs; --";
    store->SetInt(nasty, 9);
    store->SetInt("other", 1);
    EXPECT_EQ(store->GetInt(nasty), 9);
    EXPECT_EQ(store->GetInt("other"), 1);
}

// A write is committed, in the write-ahead log, before the call returns: another
// connection sees it while the store is still open.
TEST_F(StoreTest, WriteIsCommittedInWalModeBeforeTheCallReturns) {
    auto store = Open(path);
    store->SetInt("Once", 1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // Gives the first column of the first row as text, or an empty string if the statement fails
    // or has no row. The text is copied before finalize, which ends the life of SQLite's pointer;
    // an integer 1 comes out as "1".
    auto firstText = [&](const char* sql) {
        sqlite3_stmt* s = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(other, sql, -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
        return out;
    };
    EXPECT_EQ(firstText("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(firstText("SELECT value FROM prefs WHERE key = 'Once'"), "1");
    sqlite3_close(other);
}

// One obstacle: make builds it at the given path, and reason is a piece of the error text that
// opening it must give.
struct BadPathCase {
    const char* what;
    std::function<void(const std::string& path)> make;
    const char* reason;
};

// Paths that are no store file: a clear error naming the path, and nothing renamed,
// written or created beside them.
TEST_F(StoreTest, WhatIsNoStoreFileIsAnErrorAndLeftAlone) {
    // The cases run in order in the same folder, which is emptied before each one. The lambdas
    // capture nothing, so they open stores with Store::Open and not with the fixture's Open.
    const BadPathCase cases[] = {
        {"a directory", [](const std::string& p) { fs::create_directories(p + "/inside"); },
         "is a directory"},
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "not a regular file"},
        {"a socket",
         [](const std::string& p) {
             int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             ASSERT_GE(fd, 0);
             sockaddr_un addr{};
             addr.sun_family = AF_UNIX;
             // A socket address has a small fixed buffer for its path. The strict comparison
             // leaves room for the closing zero byte that strcpy writes.
             ASSERT_LT(p.size(), sizeof(addr.sun_path));
             std::strcpy(addr.sun_path, p.c_str());
             // Binding creates the socket's file, and closing the descriptor does not remove it,
             // so the path still names a socket when the store is tried.
             ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
             ::close(fd);
         },
         "not a regular file"},
        {"a store whose -shm is a directory",
         [](const std::string& p) {
             {
                 std::string error;
                 auto s = Store::Open(p, error);
                 ASSERT_TRUE(s) << error;
                 s->SetInt("TotalUnlockedLevels", 7);
             }
             // The store above is closed by now. Removing a file that does not exist is no error,
             // so this works whether or not the close left a -shm file.
             fs::remove(p + "-shm");
             fs::create_directories(p + "-shm");
         },
         "-shm\" is a directory"},
        {"another program's database",
         [](const std::string& p) {
             ASSERT_EQ(Sql(p, "CREATE TABLE contacts (name TEXT);"
                              "INSERT INTO contacts VALUES ('Bo');"),
                       "");
         },
         "a database of another program (tables contacts)"},
        {"a store this SQLite cannot read",
         [](const std::string& p) {
             ASSERT_EQ(Sql(p, "CREATE TABLE prefs (key TEXT PRIMARY KEY, value INTEGER);"), "");
             // Byte 19 tells readers which format they need, so a 3 there bars even reading. The
             // later test of a newer store sets byte 18, the write version, which still allows
             // reading.
             PokeByte(p, 19, 3); // the header's read version
         },
         "written by a newer version (file format 3) that this one cannot read"},
        {"a read-only store",
         [](const std::string& p) {
             {
                 std::string error;
                 auto s = Store::Open(p, error);
                 ASSERT_TRUE(s) << error;
                 s->SetInt("TotalUnlockedLevels", 7);
             }
             // This case has to stay last: the folder is not wiped after it, and the end of the
             // test opens this same file to find the 7.
             fs::permissions(p, fs::perms::owner_read | fs::perms::group_read);
         },
         "read-only"},
    };
    for (const BadPathCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string p = (dir / "s").string();
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.make(p);
        std::vector<std::string> before = Listing();
        fs::file_type typeBefore = fs::status(p).type();
        // The bytes are read for regular files only. Opening a FIFO to read would block until some
        // writer came along, and a directory has no text to compare.
        const std::string bytesBefore = typeBefore == fs::file_type::regular ? ReadText(p) : "";
        std::string error;
        EXPECT_FALSE(Store::Open(p, error));
        EXPECT_NE(error.find("\"" + p + "\""), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(Listing(), before) << "nothing renamed or created";
        EXPECT_EQ(fs::status(p).type(), typeBefore);
        if (typeBefore == fs::file_type::regular) {
            // Comparing inside EXPECT_TRUE keeps a failure from printing the whole binary file.
            EXPECT_TRUE(ReadText(p) == bytesBefore);
        }
        // Opened directly, it says the same and stays harmless.
        Store direct(p);
        // Store::Open gives null and a text, while the constructor gives an object that carries
        // the same text in Error(). A write to such an object stays in memory: the read below
        // passes 3 as its default and gets the held 1, while the folder and the file stay as they
        // were.
        EXPECT_EQ(direct.Error(), error);
        direct.SetInt("TotalUnlockedLevels", 1);
        EXPECT_NE(direct.WriteFailure().find(error), std::string::npos) << "held, not dropped";
        EXPECT_EQ(direct.GetInt("TotalUnlockedLevels", 3), 1);
        EXPECT_EQ(Listing(), before);
        if (typeBefore == fs::file_type::regular) {
            EXPECT_TRUE(ReadText(p) == bytesBefore);
        }
    }
    // The read-only store kept its progress.
    fs::permissions(dir / "s", fs::perms::owner_all);
    EXPECT_EQ(Open((dir / "s").string())->GetInt("TotalUnlockedLevels"), 7);
}

TEST_F(StoreTest, AFolderThatIsAFileIsAnError) {
    WriteText((dir / "plain").string(), "x");
    // The parent of this path is a regular file, so neither a folder nor a store can be made
    // there. The file's own text must come through unchanged.
    std::string p = (dir / "plain" / "store.db").string();
    std::string error;
    EXPECT_FALSE(Store::Open(p, error));
    EXPECT_NE(error.find(p), std::string::npos) << error;
    EXPECT_EQ(ReadText((dir / "plain").string()), "x");
}

// An SQLite URI in the path is a file name like any other, never a device or an option.
TEST_F(StoreTest, AUriIsAPlainFileName) {
    fs::path cwd = fs::current_path();
    // SQLite sees a URI only in a name that starts with "file:", so the path has to be relative
    // and the folder is switched for the open. The working folder belongs to the whole process, so
    // it is put back straight after.
    fs::current_path(dir);
    auto store = Open("file:uri.db?mode=memory");
    fs::current_path(cwd);
    ASSERT_TRUE(store);
    store->SetInt("Once", 1);
    // Read as a URI, the name would ask for a database in memory and no such file would appear.
    EXPECT_TRUE(fs::is_regular_file(dir / "file:uri.db?mode=memory"));
}

// A child process holds the store exclusively for `holdMs`, then writes Once = 2 and
// lets go. Returns once the lock is taken.
pid_t HoldLocked(const std::string& path, int holdMs,
                 const char* lock = "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;") {
    // The pipe is the starting signal. The child sends '1' once it holds the lock and has made its
    // write, or '0' if a step failed, and the parent's read blocks until then. The result is the
    // child's pid, which the caller must wait for, or -1 if there was no pipe or no '1'. The
    // default lock sets the exclusive locking mode first because, in write-ahead mode, BEGIN
    // EXCLUSIVE by itself still lets other connections read.
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        sqlite3* db = nullptr;
        // The insert runs inside the transaction the lock text opened, so others cannot see Once =
        // 2 until the COMMIT after the sleep.
        int ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                 sqlite3_exec(db, lock, nullptr, nullptr, nullptr) == SQLITE_OK &&
                 sqlite3_exec(db, "INSERT OR REPLACE INTO prefs (key, value) VALUES ('Once', 2);",
                              nullptr, nullptr, nullptr) == SQLITE_OK;
        char c = ok ? '1' : '0';
        // The child leaves through _exit at each end, so it does not run the parent's exit
        // handlers or flush a copy of its buffered output.
        if (::write(ready[1], &c, 1) != 1) ::_exit(1);
        ::usleep(useconds_t(holdMs) * 1000);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        ::_exit(0);
    }
    ::close(ready[1]);
    char c = '0';
    // A child that dies before writing closes its end of the pipe, so the read returns 0 instead
    // of hanging and counts as a failure.
    bool got = ::read(ready[0], &c, 1) == 1 && c == '1';
    ::close(ready[0]);
    return got ? pid : -1;
}

TEST_F(StoreTest, AStoreLockedLongerThanTheTimeoutIsKeptAndReported) {
    // The temporary store is closed at the end of this statement, before the child asks for an
    // exclusive lock.
    Open(path)->SetInt("Once", 1);
    // The lock outlasts the store's patience by 1.5 seconds, so the open below has to give up
    // while the child still holds the file.
    pid_t holder = HoldLocked(path, Store::kBusyTimeoutMs + 1500);
    ASSERT_GT(holder, 0);
    std::string error;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Store::Open(path, error));
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_NE(error.find("store in use by another process"), std::string::npos) << error;
    EXPECT_NE(error.find(path), std::string::npos) << error;
    // Half the timeout is a loose lower bound: it tells waiting from failing at once without
    // depending on exact timing.
    EXPECT_GE(waited, std::chrono::milliseconds(Store::kBusyTimeoutMs / 2)) << "it waited";
    int status = 0;
    ::waitpid(holder, &status, 0);
    for (const std::string& name : Listing())
        EXPECT_EQ(name.find("corrupt"), std::string::npos) << "never moved aside: " << name;
    // The child has been reaped by now, so its commit is done; the 2 is its value, where the 1
    // came from this test.
    EXPECT_EQ(Open(path)->GetInt("Once"), 2) << "the store and the holder's write are kept";
}

TEST_F(StoreTest, AStoreLockedShorterThanTheTimeoutIsWaitedFor) {
    Open(path)->SetInt("Once", 1);
    pid_t holder = HoldLocked(path, Store::kBusyTimeoutMs / 4);
    ASSERT_GT(holder, 0);
    std::string error;
    auto store = Store::Open(path, error);
    ASSERT_TRUE(store) << error;
    // Reading 2 and not 1 shows that the open waited through the child's commit, which comes after
    // about a quarter of the timeout.
    EXPECT_EQ(store->GetInt("Once"), 2) << "opened after the holder's commit";
    EXPECT_TRUE(store->MovedAside().empty());
    int status = 0;
    ::waitpid(holder, &status, 0);
}

TEST_F(StoreTest, CorruptFileIsMovedAsideAndAFreshStoreStarts) {
    WriteText(path, "this is not a database, just some text that happens to be here");
    auto store = Open(path);
    // The remaining checks use the backup's path, so the test stops here if there is none.
    ASSERT_FALSE(store->MovedAside().empty());
    EXPECT_TRUE(fs::exists(store->MovedAside())) << "the broken file is kept, not deleted";
    EXPECT_EQ(store->GetInt("Once"), 0);
    store->SetInt("Once", 1);
    EXPECT_EQ(Open(path)->GetInt("Once"), 1) << "the fresh store works and persists";

    bool logged = false;
    for (const LogEntry& e : Log::Captured())
        if (e.level == LogLevel::Error && e.text.find(path) != std::string::npos &&
            e.text.find(store->MovedAside()) != std::string::npos)
            logged = true;
    EXPECT_TRUE(logged) << "an error line names both paths";
}

TEST_F(StoreTest, DamagedDatabaseIsMovedAside) {
    {
        auto store = Open(path);
        for (int i = 0; i < 200; ++i)
            store->SetInt("key" + std::to_string(i), i);
    }
    // Scribble over the middle of the file, past the header.
    {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        // The junk covers bytes 1024 to 5119. SQLite's header is the first 100 bytes and stays
        // whole, so the file still looks like a database and the damage has to be found further
        // in.
        f.seekp(1024);
        std::string junk(4096, '\x5a');
        f.write(junk.data(), std::streamsize(junk.size()));
    }
    auto store = Open(path);
    EXPECT_FALSE(store->MovedAside().empty());
    // Key5 was saved as 5, so reading the default 0 shows a fresh store and not the damaged one.
    EXPECT_EQ(store->GetInt("key5"), 0);
}

// Backups of the same second never overwrite each other, nor one already there.
TEST_F(StoreTest, DamagedFilesInOneSecondGetBackupsOfTheirOwn) {
    auto now = std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
    // Occupies the backup names of this second and the next, since the clock may tick before the
    // store is opened. With now = 1000 the names ending in 1000 and 1001 are taken, and both must
    // still hold their text at the end.
    for (long long s = now; s <= now + 1; ++s)
        WriteText(path + ".corrupt-" + std::to_string(s), "earlier backup");
    std::vector<std::string> backups;
    for (const char* junk : {"first broken file", "second broken file"}) {
        WriteText(path, junk);
        auto store = Open(path);
        ASSERT_FALSE(store->MovedAside().empty());
        EXPECT_EQ(ReadText(store->MovedAside()), junk);
        backups.push_back(store->MovedAside());
    }
    EXPECT_NE(backups[0], backups[1]);
    for (long long s = now; s <= now + 1; ++s)
        EXPECT_EQ(ReadText(path + ".corrupt-" + std::to_string(s)), "earlier backup");
}

// The game refuses to start on a store it cannot use and says why; nothing crashes.
TEST_F(StoreTest, EngineReportsAStoreItCannotOpen) {
    // A directory at the store path makes the open fail. Engine creation must then return null
    // with that single error and leave the directory in place.
    fs::create_directories(path);
    DataErrors errors;
    EngineOptions options;
    options.assetDir = AssetDir();
    options.storePath = path;
    EXPECT_FALSE(Engine::Create(options, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].Message().find("\"" + path + "\" is a directory"), std::string::npos)
        << errors[0].Message();
    EXPECT_TRUE(fs::is_directory(path));
}

// A write that waits past the timeout is never dropped: it is held (reads see it), the
// failure names the store and the cause, a script stops on it, and a retry once the
// other process lets go saves it.
TEST_F(StoreTest, AWriteToAHeldStoreIsKeptAndStopsTheScript) {
    Open(path)->SetInt("Once", 1);
    TestEngine engine(path);
    // The engine opened its store before the lock was taken. BEGIN IMMEDIATE shuts out other
    // writers but not readers, so it is the script's write that has to wait and fail.
    pid_t holder = HoldLocked(path, Store::kBusyTimeoutMs + 1500, "BEGIN IMMEDIATE;");
    ASSERT_GT(holder, 0);
    ScenarioRunner runner(*engine);
    EXPECT_FALSE(runner.RunText("store set PlayerCash 5\nstore set Never 1\n", "held.scn"));
    // The 1 after the file name is the script line, so the error belongs to the first command; the
    // second must not run.
    EXPECT_NE(runner.LastError().find("held.scn:1: progress cannot be saved: store in use by "
                                      "another process: \"" +
                                      path + "\""),
              std::string::npos)
        << runner.LastError();
    Store& store = engine->GetStore();
    EXPECT_EQ(store.GetInt("PlayerCash"), 5) << "the held write reads back";
    EXPECT_TRUE(store.HasKey("PlayerCash"));
    EXPECT_FALSE(store.HasKey("Never")) << "the script stopped at the failing line";
    store.SetInt("Later", 2); // held behind the first, in order
    // The two are PlayerCash, from the script, and Later. Never is not among them because its line
    // was not reached.
    EXPECT_EQ(store.HeldWrites(), 2u);
    int status = 0;
    ::waitpid(holder, &status, 0);
    // The retry comes after the child has been reaped, so the lock is gone and both held writes
    // can reach the file.
    EXPECT_TRUE(store.RetryWrites());
    EXPECT_TRUE(store.WriteFailure().empty());
    auto again = Open(path);
    EXPECT_EQ(again->GetInt("PlayerCash"), 5);
    EXPECT_EQ(again->GetInt("Later"), 2);
    EXPECT_EQ(again->GetInt("Once"), 2) << "the holder's own write is kept too";
}

// Values written by another program beyond int read as its nearest end, and a NULL or
// binary key is skipped by a full listing instead of crashing it. The table here lacks
// our NOT NULL, as one another version made might.
TEST_F(StoreTest, OddRowsReadSafely) {
    // SQLite lets a text primary key be NULL, more than once, unless the column says NOT NULL, so
    // these seven rows are legal. Four have text keys and should be listed, including Empty, whose
    // value is NULL.
    ASSERT_EQ(Sql(path, "CREATE TABLE prefs (key TEXT PRIMARY KEY, value INTEGER);"
                        "INSERT INTO prefs VALUES ('Seed', 1), ('Big', 9000000000),"
                        "('Small', -9000000000), (x'00ff', 3), (NULL, 4), (NULL, 5),"
                        "('Empty', NULL);"),
              "");
    auto store = Open(path);
    // 9000000000 does not fit a 32-bit int, which ends at 2147483647. The read must stop at that
    // end and not wrap round to some unrelated number.
    EXPECT_EQ(store->GetInt("Big"), std::numeric_limits<int>::max());
    EXPECT_EQ(store->GetInt("Small"), std::numeric_limits<int>::min());
    auto all = store->All();
    std::vector<std::string> keys;
    for (const auto& [key, value] : all)
        keys.push_back(key);
    // The rows went in as Seed, Big, Small, so this order also shows that the listing is sorted by
    // key.
    EXPECT_EQ(keys, (std::vector<std::string>{"Big", "Empty", "Seed", "Small"}))
        << "the NULL and binary keys are skipped";
    store->SetInt("Seed", 2);
    EXPECT_EQ(store->WriteFailure(), "");
    EXPECT_EQ(Open(path)->GetInt("Seed"), 2);
}

// A store a newer version wrote keeps its progress: it is read, nothing is moved aside or
// changed, and every write is refused loudly instead of landing in a file it may break.
TEST_F(StoreTest, ANewerStoreIsReadAndNeverWritten) {
    struct Case {
        const char* what;
        const char* sql; // after the prefs table holds TotalUnlockedLevels = 7
        long pokeAt;     // a header byte set to 3, or -1
        const char* reason;
    };
    // The first case rewrites the stored text of a table definition, which SQLite parses when a
    // connection next loads the schema, so the fault shows at the store's open. The second changes
    // one header byte and leaves the tables alone.
    const Case cases[] = {
        {"a table this SQLite cannot parse",
         "CREATE TABLE future (x); PRAGMA writable_schema = ON;"
         "UPDATE sqlite_schema SET sql = 'CREATE TABLE future (x) WITH FUTURE SYNTAX'"
         " WHERE name = 'future';",
         -1, "holds data a newer version wrote"},
        {"a newer write version in the header", "", 18,
         "was written by a newer version (file format 3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        ASSERT_EQ(Sql(path, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER "
                            "NOT NULL); INSERT INTO prefs VALUES ('TotalUnlockedLevels', 7);"),
                  "");
        ASSERT_EQ(Sql(path, c.sql), "");
        if (c.pokeAt >= 0) PokeByte(path, c.pokeAt, 3);
        // Taken after the preparation is complete and compared after the inner block has closed
        // the store, so a change made while closing would be caught too.
        const std::string bytes = ReadText(path);
        {
            Store store(path);
            // A store that can be read but not written is no open error; its state is told by
            // ReadOnlyReason instead.
            ASSERT_EQ(store.Error(), "");
            EXPECT_EQ(store.MovedAside(), "");
            EXPECT_NE(store.ReadOnlyReason().find(c.reason), std::string::npos)
                << store.ReadOnlyReason();
            EXPECT_EQ(store.GetInt("TotalUnlockedLevels"), 7) << "its progress reads";
            store.SetInt("TotalUnlockedLevels", 8);
            EXPECT_NE(store.WriteFailure().find("refused"), std::string::npos)
                << store.WriteFailure();
            EXPECT_NE(store.WriteFailure().find(path), std::string::npos);
            EXPECT_FALSE(store.RetryWrites()) << "a retry never writes it either";
            // The held 8 hides the stored 7 for this object alone; the byte comparison below shows
            // that the file kept the 7.
            EXPECT_EQ(store.GetInt("TotalUnlockedLevels"), 8) << "held, as any unsaved write";
        }
        EXPECT_TRUE(ReadText(path) == bytes) << "the file is unchanged";
        for (const std::string& name : Listing())
            EXPECT_EQ(name.find("corrupt"), std::string::npos) << "never moved aside: " << name;
    }
}

// Opening on a full disk (writes fail with EFBIG past a file-size limit of 0) names the
// system's reason, leaves no empty store behind, and a store that was there keeps its
// progress.
TEST_F(StoreTest, AFullDiskAtOpenSaysWhyAndLeavesNothingBehind) {
    const std::string kept = (dir / "kept.db").string();
    Open(kept)->SetInt("TotalUnlockedLevels", 7);
    // Gives whatever complaint the store makes when no file may grow: the reason the open failed
    // or, if the open got through, the reason the first write did. The store is closed before the
    // text is returned, so closing happens under the limit as well.
    auto inFullDisk = [](const std::string& p) {
        return SayWithFileLimit(0, [&] {
            std::string said;
            {
                Store store(p);
                said = store.Error();
                if (said.empty()) {
                    store.SetInt("TotalUnlockedLevels", 8);
                    said = store.WriteFailure();
                }
            }
            return said;
        });
    };
    const std::string efbig = std::strerror(EFBIG);
    std::string said = inFullDisk(path);
    EXPECT_NE(said.find(efbig), std::string::npos) << said;
    EXPECT_NE(said.find(path), std::string::npos) << said;
    // With kept.db alone in the folder, neither store.db nor a side file of either store was left
    // over.
    EXPECT_EQ(Listing(), std::vector<std::string>{"kept.db"}) << "no empty store is left";

    said = inFullDisk(kept);
    EXPECT_NE(said.find(efbig), std::string::npos) << said;
    // The 8 tried under the limit must not have reached the file, so the earlier 7 is what a
    // normal open reads.
    EXPECT_EQ(Open(kept)->GetInt("TotalUnlockedLevels"), 7);
    for (const std::string& name : Listing())
        EXPECT_EQ(name.find("corrupt"), std::string::npos) << "never moved aside: " << name;
}

} // namespace
} // namespace sneak::test
