#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sneak {

// Integer values under string keys that survive restarts, kept in one SQLite file.
// Every write is committed before the call returns. A file that is not a sound store
// is moved aside (never deleted) and play goes on with a fresh one.
class Store {
public:
    static constexpr std::string_view kMemory = ":memory:";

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
    // Where a broken file was moved on open, or empty.
    const std::string& MovedAside() const { return movedAside_; }

    // The default location: $XDG_DATA_HOME/sneakhouse/store.db, else
    // ~/.local/share/sneakhouse/store.db.
    static std::string DefaultPath();

private:
    bool Open();
    void Close();
    bool Prepare();
    bool Usable();
    void MoveAside();

    std::string path_;
    std::string movedAside_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* has_ = nullptr;
    sqlite3_stmt* set_ = nullptr;
    sqlite3_stmt* del_ = nullptr;
    sqlite3_stmt* clear_ = nullptr;
};

} // namespace sneak
