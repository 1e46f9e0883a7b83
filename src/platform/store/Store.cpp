#include "platform/store/Store.hpp"

#include "platform/log/Log.hpp"

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace sneak {

namespace fs = std::filesystem;

std::string Store::DefaultPath() {
    fs::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local" / "share";
    else
        base = ".";
    return (base / "sneakhouse" / "store.db").string();
}

Store::Store(std::string path) : path_(std::move(path)) {
    if (path_ != kMemory) {
        std::error_code ec;
        fs::path dir = fs::path(path_).parent_path();
        if (!dir.empty()) fs::create_directories(dir, ec);
    }
    if (Open() && Usable()) return;
    Close();
    if (path_ != kMemory && fs::exists(path_)) MoveAside();
    if (!Open() || !Usable()) {
        // Nothing on disk can be used: keep the session playable in memory.
        Log::Error("store \"" + path_ +
                   "\" cannot be opened; progress of this session will not be kept");
        Close();
        path_ = std::string(kMemory);
        Open();
        Usable();
    }
}

Store::~Store() {
    Close();
}

bool Store::Open() {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr) != SQLITE_OK) return false;
    sqlite3_busy_timeout(db_, 2000);
    return true;
}

void Store::Close() {
    for (sqlite3_stmt** s : {&get_, &has_, &set_, &del_, &clear_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

// The file is a store we can use: a database that passes its quick check and holds
// (or can hold) our table.
bool Store::Usable() {
    if (!db_) return false;
    sqlite3_stmt* check = nullptr;
    bool ok =
        sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW &&
        std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    sqlite3_finalize(check);
    if (!ok) return false;
    const char* schema =
        "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)";
    if (sqlite3_exec(db_, schema, nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    return Prepare();
}

bool Store::Prepare() {
    auto prep = [this](const char* sql, sqlite3_stmt** out) {
        return sqlite3_prepare_v2(db_, sql, -1, out, nullptr) == SQLITE_OK;
    };
    return prep("SELECT value FROM prefs WHERE key = ?1", &get_) &&
           prep("SELECT 1 FROM prefs WHERE key = ?1", &has_) &&
           prep("INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                &set_) &&
           prep("DELETE FROM prefs WHERE key = ?1", &del_) && prep("DELETE FROM prefs", &clear_);
}

void Store::MoveAside() {
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    std::string target = path_ + ".corrupt-" + std::to_string(stamp);
    std::error_code ec;
    fs::rename(path_, target, ec);
    if (ec) {
        Log::Error("store \"" + path_ + "\" is not a usable database and could not be moved to \"" +
                   target + "\": " + ec.message());
        return;
    }
    // The journal belongs to the broken file.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        if (fs::exists(path_ + suffix)) fs::rename(path_ + suffix, target + suffix, ec);
    movedAside_ = target;
    Log::Error("store \"" + path_ + "\" is not a usable database; moved it to \"" + target +
               "\" and started a fresh store");
}

namespace {
struct Reset {
    sqlite3_stmt* s;
    ~Reset() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};
void BindKey(sqlite3_stmt* s, std::string_view key) {
    sqlite3_bind_text(s, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
}
} // namespace

int Store::GetInt(std::string_view key, int defaultValue) const {
    if (!get_) return defaultValue;
    Reset r{get_};
    BindKey(get_, key);
    if (sqlite3_step(get_) != SQLITE_ROW) return defaultValue;
    return int(sqlite3_column_int64(get_, 0));
}

std::vector<std::pair<std::string, int>> Store::All() const {
    std::vector<std::pair<std::string, int>> all;
    sqlite3_stmt* q = nullptr;
    if (!db_ || sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs ORDER BY key", -1, &q,
                                   nullptr) != SQLITE_OK)
        return all;
    while (sqlite3_step(q) == SQLITE_ROW)
        all.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)),
                         int(sqlite3_column_int64(q, 0 + 1)));
    sqlite3_finalize(q);
    return all;
}

bool Store::HasKey(std::string_view key) const {
    if (!has_) return false;
    Reset r{has_};
    BindKey(has_, key);
    return sqlite3_step(has_) == SQLITE_ROW;
}

void Store::SetInt(std::string_view key, int value) {
    if (!set_) return;
    Reset r{set_};
    BindKey(set_, key);
    sqlite3_bind_int64(set_, 2, value);
    if (sqlite3_step(set_) != SQLITE_DONE)
        Log::Error("store: writing \"" + std::string(key) + "\" failed: " + sqlite3_errmsg(db_));
}

void Store::DeleteKey(std::string_view key) {
    if (!del_) return;
    Reset r{del_};
    BindKey(del_, key);
    if (sqlite3_step(del_) != SQLITE_DONE)
        Log::Error("store: deleting \"" + std::string(key) + "\" failed: " + sqlite3_errmsg(db_));
}

void Store::DeleteAll() {
    if (!clear_) return;
    Reset r{clear_};
    if (sqlite3_step(clear_) != SQLITE_DONE)
        Log::Error(std::string("store: deleting all keys failed: ") + sqlite3_errmsg(db_));
}

} // namespace sneak
