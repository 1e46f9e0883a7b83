// The store's get and set against SQLite called directly with the same table, the same
// statements and the same settings: the journal mode is read off the file the store
// made, synchronisation is FULL as the store's. Both write to files in a temporary
// folder on the same disk, so the ratio is the store's own overhead. Writes wait on the
// disk, so they are timed three times and the medians compared.

#include "BenchMedians.hpp"
#include "platform/log/Log.hpp"
#include "platform/store/Store.hpp"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace sneak;
namespace fs = std::filesystem;

namespace {

// A fresh folder for one benchmark run, deleted with everything in it when the object goes. Each
// user declares it before the database it holds, so reverse destruction order closes the database
// first and removes the folder after.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "sneak_bench_store_XXXXXX").string();
        // mkdtemp fills in the X's within the string itself, so the path can be taken from it only
        // afterwards.
        if (!mkdtemp(pattern.data())) std::abort();
        path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor,
        // which would end the process.
        fs::remove_all(path, ec);
    }
};

// Returns the first column of the first row as text, or an empty string when the statement does
// not prepare or gives no row. The text is copied before the finalize, which frees SQLite's own
// buffer.
std::string Pragma(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    return out;
}

// The journal mode the store left on its file.
std::string StoreJournalMode(const std::string& file) {
    // A second, read-only connection asks the file itself; "?" comes back when it cannot be
    // opened. The handle is closed either way, since SQLite usually hands one out even when
    // opening fails.
    sqlite3* db = nullptr;
    std::string mode = "?";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        mode = Pragma(db, "PRAGMA journal_mode");
    sqlite3_close(db);
    return mode;
}

// Both fields read "?" until measured. RawSqlite's constructor fills in synchronous, so it stays
// "?" if a filter leaves out both direct benchmarks.
struct Settings {
    std::string journal = "?";
    std::string synchronous = "?";
};
Settings g_settings;

class RawSqlite {
public:
    explicit RawSqlite(const std::string& file, const std::string& journal) {
        if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) std::abort();
        sqlite3_busy_timeout(db_, 2000);
        std::string mode = "PRAGMA journal_mode=" + journal;
        sqlite3_exec(db_, mode.c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        sqlite3_exec(db_,
                     "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value "
                     "INTEGER NOT NULL)",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db_, "SELECT value FROM prefs WHERE key = ?1", -1, &get_, nullptr);
        sqlite3_prepare_v2(db_,
                           "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                           "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                           -1, &set_, nullptr);
        g_settings.synchronous = Pragma(db_, "PRAGMA synchronous") == "2" ? "FULL" : "other";
    }
    ~RawSqlite() {
        // Statements go before the connection: sqlite3_close refuses to close while one is still
        // unfinalized.
        sqlite3_finalize(get_);
        sqlite3_finalize(set_);
        sqlite3_close(db_);
    }
    // Gives 0 for a key with no row. The reset must follow each step, because a statement that has
    // been stepped rejects new bindings until it is reset.
    int Get(const std::string& key) {
        sqlite3_bind_text(get_, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
        int v = sqlite3_step(get_) == SQLITE_ROW ? int(sqlite3_column_int64(get_, 0)) : 0;
        sqlite3_reset(get_);
        sqlite3_clear_bindings(get_);
        return v;
    }
    // The first call for a key inserts its row and later ones update it in place. A failed write
    // aborts rather than being timed as a success.
    void Set(const std::string& key, int value) {
        sqlite3_bind_text(set_, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(set_, 2, value);
        if (sqlite3_step(set_) != SQLITE_DONE) std::abort();
        sqlite3_reset(set_);
        sqlite3_clear_bindings(set_);
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* set_ = nullptr;
};

const std::string kKey = "TotalUnlockedLevels";

// One key is rewritten with a rising number, so the table stays at one row while each write
// changes the value.
void StoreSet(benchmark::State& state) {
    TempDir dir;
    Store store((dir.path / "store.db").string());
    int n = 0;
    for (auto _ : state)
        store.SetInt(kKey, ++n);
    g_settings.journal = StoreJournalMode(store.Path());
}
BENCHMARK(StoreSet)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(3);

void RawSqliteSet(benchmark::State& state) {
    TempDir dir;
    RawSqlite raw((dir.path / "raw.db").string(), g_settings.journal);
    int n = 0;
    for (auto _ : state)
        raw.Set(kKey, ++n);
}
BENCHMARK(RawSqliteSet)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(3);

void StoreGet(benchmark::State& state) {
    TempDir dir;
    Store store((dir.path / "store.db").string());
    // Seeded so that the timed reads find a row.
    store.SetInt(kKey, 3);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.GetInt(kKey));
}
BENCHMARK(StoreGet);

void RawSqliteGet(benchmark::State& state) {
    TempDir dir;
    RawSqlite raw((dir.path / "raw.db").string(), g_settings.journal);
    raw.Set(kKey, 3);
    for (auto _ : state)
        benchmark::DoNotOptimize(raw.Get(kKey));
}
BENCHMARK(RawSqliteGet);

} // namespace

int main(int argc, char** argv) {
    Log::SetConsole(false);
    // The store's settings first, so the direct calls copy them.
    {
        TempDir dir;
        Store probe((dir.path / "store.db").string());
        probe.SetInt(kKey, 1);
        // Set before any benchmark runs, because random interleaving may start a direct one ahead
        // of StoreSet.
        g_settings.journal = StoreJournalMode(probe.Path());
    }
    // The disk drifts while the benchmarks run: interleave the store's runs with SQLite's.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    // Placed right after the program name, so the same flag given on the command line is parsed
    // later and wins.
    args.insert(args.begin() + 1, interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    bench::MedianReporter r;
    benchmark::RunSpecifiedBenchmarks(&r);
    std::printf("store settings: journal_mode=%s synchronous=%s (the direct calls use the same)\n",
                g_settings.journal.c_str(), g_settings.synchronous.c_str());
    // Times are divided by 1e3 to print microseconds: 12000 against 10000 prints 12.00 us, 10.00
    // us and ratio 1.20x. A pair is skipped when either half has no result, as under a filter.
    for (const char* op : {"Set", "Get"}) {
        std::string s = std::string("Store") + op, raw = std::string("RawSqlite") + op;
        if (r.Has(s) && r.Has(raw))
            std::printf("store %s: %.2f us, raw SQLite %.2f us, ratio %.2fx (processor time %.2f "
                        "us vs %.2f us, ratio %.2fx)\n",
                        op, r.Wall(s) / 1e3, r.Wall(raw) / 1e3, r.Wall(s) / r.Wall(raw),
                        r.runs.at(s).cpuNs / 1e3, r.runs.at(raw).cpuNs / 1e3,
                        r.runs.at(s).cpuNs / r.runs.at(raw).cpuNs);
    }
    benchmark::Shutdown();
    return 0;
}
