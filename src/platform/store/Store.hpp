#pragma once

#include <chrono>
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
    // writes are held, unsaved, with WriteFailure() set.
    explicit Store(std::string path);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    void SetInt(std::string_view key, int value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Every key and its value, by key (for recording a session's starting point). Rows
    // with a NULL or non-text key are skipped.
    std::vector<std::pair<std::string, int>> All() const;

    // No write is ever dropped. A write the store cannot complete (held by another
    // process past the busy timeout, a full disk, an I/O error) is kept in memory with
    // every later one, reads see them, and WriteFailure() names the store and the cause
    // until RetryWrites() has written them all. The game stops saving loudly on it.
    const std::string& WriteFailure() const { return failure_; }
    // Tries the held writes again, in order; true once none is left.
    bool RetryWrites();
    size_t HeldWrites() const { return held_.size(); }

    const std::string& Path() const { return path_; }
    // Why the store could not be opened; empty when it is usable.
    const std::string& Error() const { return error_; }
    // Why the store is read but never written (a newer version wrote it), or empty.
    const std::string& ReadOnlyReason() const { return readOnly_; }
    // Where a broken file was moved on open, or empty.
    const std::string& MovedAside() const { return movedAside_; }

    // The default location: $XDG_DATA_HOME/sneakhouse/store.db, else
    // ~/.local/share/sneakhouse/store.db.
    static std::string DefaultPath();

private:
    enum class Fault { None, Busy, Damaged, Newer, Other };
    enum class Op { Set, Delete, Clear };
    struct Write {
        Op op;
        std::string key;
        int value = 0;
    };

    Fault Connect(std::string& error);
    Fault Setup(std::string& error);
    // Opens a store a newer version wrote for reading only; `why` says what is newer.
    Fault ReadOnly(const std::string& name, std::string why, std::string& error);
    void Close();
    bool MoveAside(std::string& error);
    void Report(std::string_view what, std::string_view key) const;
    std::string Failure(std::string_view what, std::string_view key) const;
    // Applies one write, retrying while the store is busy up to the timeout.
    bool Apply(const Write& w);
    bool Apply(Op op, std::string_view key, int value);
    void Submit(Op op, std::string_view key, int value);
    // The newest held write of `key`: null when none; `cleared` when a clear came after.
    const Write* Held(std::string_view key, bool& cleared) const;

    std::string path_;
    std::string movedAside_;
    std::string error_;
    std::string failure_;
    std::string readOnly_; // why writes are refused: the store is newer than this version
    std::chrono::steady_clock::time_point busyUntil_; // the busy handler's own deadline
    std::vector<Write> held_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* has_ = nullptr;
    sqlite3_stmt* set_ = nullptr;
    sqlite3_stmt* del_ = nullptr;
    sqlite3_stmt* clear_ = nullptr;
};

} // namespace sneak
