#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sneak {

// Integer values under string keys that survive restarts, kept in one SQLite file in
// write-ahead-log mode with full synchronisation: every write is on disk before the
// call returns. Only a regular file that SQLite reports as not a database or corrupt
// is moved aside (never deleted, never over an earlier backup); anything else that
// stops the store from opening is an error and leaves the path as it was.
class Store {
public:
    static constexpr std::string_view kMemory = ":memory:";
    // How long a store held by another process is waited for, on open and per write.
    static constexpr int kBusyTimeoutMs = 2000;

    // Null, with the reason (naming the path) in `error`, when the store cannot be used.
    static std::unique_ptr<Store> Open(std::string path, std::string& error);
    // Opens at once; when that fails, Error() says why, reads give their default and
    // writes are dropped with an error line.
    explicit Store(std::string path);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    void SetInt(std::string_view key, int value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Every key and its value, by key (for recording a session's starting point).
    std::vector<std::pair<std::string, int>> All() const;

    const std::string& Path() const { return path_; }
    // Why the store could not be opened; empty when it is usable.
    const std::string& Error() const { return error_; }
    // Where a broken file was moved on open, or empty.
    const std::string& MovedAside() const { return movedAside_; }

    // The default location: $XDG_DATA_HOME/sneakhouse/store.db, else
    // ~/.local/share/sneakhouse/store.db.
    static std::string DefaultPath();

private:
    enum class Fault { None, Busy, Damaged, Other };

    Fault Connect(std::string& error);
    Fault Setup(std::string& error);
    void Close();
    bool MoveAside(std::string& error);
    void Report(std::string_view what, std::string_view key) const;

    std::string path_;
    std::string movedAside_;
    std::string error_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* has_ = nullptr;
    sqlite3_stmt* set_ = nullptr;
    sqlite3_stmt* del_ = nullptr;
    sqlite3_stmt* clear_ = nullptr;
};

} // namespace sneak
