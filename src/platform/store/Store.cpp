/*
 * Keeps integers under string keys in an SQLite table, and keeps answering reads and taking writes
 * while the file cannot be written. Opening runs CheckPath, then Connect, which normally passes
 * each new connection to Setup; the Fault that comes back decides between a retry, a read-only
 * reopening, MoveAside with a fresh file, or giving up with error_ set. Writes go through Submit
 * to Apply, and the first that fails enters held_ with all later ones until RetryWrites empties
 * it. Reads ask held_ before the table. The prepared statements belong to db_, and a null one
 * marks an operation this store cannot do.
 */
#include "platform/store/Store.hpp"

#include "platform/log/Log.hpp"
#include "platform/log/Printable.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <thread>

namespace sneak {

namespace fs = std::filesystem;

namespace {

// How many backups of one second may sit side by side before we give up naming one.
constexpr int kMaxBackupsPerSecond = 1000;

// These are the names SQLite gives the files beside a database. They must be checked and moved
// together with it, because SQLite finds them by path alone.
constexpr const char* kSidecars[] = {"-journal", "-wal", "-shm"};

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

// A store is a regular file or a path that does not exist yet; anything else is
// never opened, so it is never renamed or written either.
bool CheckPath(const std::string& path, std::string& error) {
    // Besides judging the path, this creates the missing parent folders of a new store. The status
    // call follows links, so a link to a regular file counts as a regular file.
    std::error_code ec;
    fs::file_status st = fs::status(path, ec);
    // This test comes before the one on ec because a missing file may also set ec, and a missing
    // file is the normal first start, not an error.
    if (st.type() == fs::file_type::not_found) {
        fs::path dir = fs::path(path).parent_path();
        // A bare file name such as "store.db" has an empty parent, which means the current folder,
        // so there is nothing to create.
        if (!dir.empty() && !fs::is_directory(dir)) {
            fs::create_directories(dir, ec);
            if (ec) {
                error = "store " + Quoted(path) + ": cannot create its folder " +
                        Quoted(dir.string()) + ": " + ec.message();
                return false;
            }
        }
        return true;
    }
    if (ec) {
        error = "store " + Quoted(path) + " cannot be examined: " + ec.message();
        return false;
    }
    if (st.type() == fs::file_type::directory) {
        error = "store " + Quoted(path) + " is a directory, not a store file; nothing was changed";
        return false;
    }
    if (st.type() != fs::file_type::regular) {
        error = "store " + Quoted(path) +
                " is not a regular file (a FIFO, socket or device); nothing was changed";
        return false;
    }
    // SQLite would fall back to reading only, and every write would fail later.
    for (const char* suffix : kSidecars) {
        // The link itself is examined here, not its target, so a companion that is a symbolic link
        // is refused like any other non-regular file.
        fs::file_status side = fs::symlink_status(path + suffix, ec);
        if (side.type() == fs::file_type::not_found || side.type() == fs::file_type::regular)
            continue;
        error = "store " + Quoted(path) + ": its companion file " + Quoted(path + suffix) +
                (side.type() == fs::file_type::directory ? " is a directory"
                                                         : " is not a regular file") +
                "; nothing was changed";
        return false;
    }
    // Root may write anything, so the permission bits speak for the owner's intent.
    constexpr fs::perms anyWrite =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    // The two halves catch different cases. Mode 0444 is refused even for root, for whom access
    // would succeed; access adds what the bits do not show, such as another user's file or a
    // read-only mount.
    if ((st.permissions() & anyWrite) == fs::perms::none || ::access(path.c_str(), W_OK) != 0) {
        error = "store " + Quoted(path) +
                " is read-only, so progress could not be kept; nothing was changed";
        return false;
    }
    return true;
}

// Moves `from` to `to` unless `to` exists (then false, `ec` file_exists).
bool RenameNoReplace(const std::string& from, const std::string& to, std::error_code& ec) {
    // The kernel checks and moves in one step, so a file that appears at the target at the last
    // moment is not overwritten. When the target exists, errno becomes the file_exists that
    // MoveAside tests for to go on to its next name.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EINVAL || errno == ENOSYS) {
        // A file system without the flag: look first, then move.
        if (fs::exists(to)) {
            ec = std::make_error_code(std::errc::file_exists);
            return false;
        }
        fs::rename(from, to, ec);
        return !ec;
    }
    ec = std::error_code(errno, std::generic_category());
    return false;
}

// Waits for another process in short, even steps up to the timeout: SQLite's own
// timeout backs off to long sleeps, so a busy writer that lets go only for moments
// would starve this one.
int BusyWait(void* deadline, int count) {
    // SQLite passes count 0 on the first call for a lock, and that call sets the deadline in
    // busyUntil_; later calls for the same lock only compare against it. Returning 0 ends the wait
    // and makes the statement fail with SQLITE_BUSY, returning 1 tries the lock again.
    auto& until = *static_cast<std::chrono::steady_clock::time_point*>(deadline);
    auto now = std::chrono::steady_clock::now();
    if (count == 0) until = now + std::chrono::milliseconds(Store::kBusyTimeoutMs);
    if (now >= until) return 0;
    ::usleep(200);
    return 1;
}

std::string InUse(const std::string& path) {
    return "store in use by another process: " + Quoted(path) + " stayed locked for " +
           std::to_string(Store::kBusyTimeoutMs) + " ms; nothing was changed";
}

// SQLite's reason, with the system's when a file operation failed (a full disk, EFBIG).
std::string Cause(sqlite3* db) {
    // Both values describe the latest failure on this connection, so this must be called before
    // another statement runs on it or it is closed.
    std::string cause = sqlite3_errmsg(db);
    if (int e = sqlite3_system_errno(db); e != 0)
        cause += " (" + std::string(std::strerror(e)) + ")";
    return cause;
}

// Values beyond int read as its nearest end, never wrapped.
int ClampToInt(sqlite3_int64 v) {
    // The column holds 64 bits and the interface gives int: a stored 3000000000 reads as
    // 2147483647, where a plain cast would give a negative number.
    return int(std::clamp<sqlite3_int64>(v, std::numeric_limits<int>::min(),
                                         std::numeric_limits<int>::max()));
}

} // namespace

// A variable that is set but empty counts as unset. With XDG_DATA_HOME as /data the result is
// /data/sneakhouse/store.db; with neither variable usable it is ./sneakhouse/store.db, relative to
// the working directory.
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

// The constructor does not throw for a store it cannot open, so error_ is the sole sign of failure
// here. A caller that wants to go on with an unusable store uses the constructor directly and gets
// held writes.
std::unique_ptr<Store> Store::Open(std::string path, std::string& error) {
    auto store = std::make_unique<Store>(std::move(path));
    if (store->error_.empty()) return store;
    error = store->error_;
    return nullptr;
}

// On return either error_ is empty and db_ is open, or error_ gives the reason and db_ is null.
// The other methods rely on this: a null db_ or statement sends reads to their default and writes
// to held_.
Store::Store(std::string path) : path_(std::move(path)) {
    if (path_.empty()) {
        error_ = "the store path is empty";
        return;
    }
    if (path_ != kMemory && !CheckPath(path_, error_)) return;
    // What this open creates is removed again if it fails (a full disk leaves no empty
    // store behind); what was there before is never touched.
    std::vector<std::string> created;
    // The list must be made before Connect, since opening creates the files. A name that exists in
    // any form, even as a dangling link, is left off it and so is not removed later.
    if (path_ != kMemory) {
        std::error_code ec;
        for (std::string suffix : {"", "-journal", "-wal", "-shm"})
            if (!fs::exists(fs::symlink_status(path_ + suffix, ec)))
                created.push_back(path_ + suffix);
    }
    Fault fault = Connect(error_);
    // The connection is closed before the file is moved so that nothing still writes to it under
    // its new name. If the move fails, fault stays Damaged and the block below reports the reason
    // MoveAside gave; if it succeeds, the second Connect finds no file and creates one.
    if (fault == Fault::Damaged) {
        Close();
        if (MoveAside(error_)) fault = Connect(error_);
    }
    if (fault != Fault::None) {
        // Setup returns Damaged without a text, so a second Damaged would otherwise leave error_
        // empty, which means success to Open and to callers of Error().
        if (error_.empty()) error_ = "store " + Quoted(path_) + " is not a usable database";
        Close();
        std::error_code ec;
        for (const std::string& f : created)
            fs::remove(f, ec);
        return;
    }
    // A first attempt may have left a text in error_ although the store opened in the end, and an
    // empty error_ is what marks it usable.
    error_.clear();
}

namespace {

// The header's file-format versions (offsets 18 and 19): above 2 a newer SQLite wrote the
// file, and this one may not write (18) or even read (19) it. Zero when unreadable.
std::pair<int, int> FormatVersions(const std::string& path) {
    // The header is read directly because the answer is needed before SQLite opens the file for
    // writing.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return {0, 0};
    unsigned char header[20] = {};
    ssize_t n = ::pread(fd, header, sizeof header, 0);
    ::close(fd);
    // The signature is 15 characters and a zero byte, and the literal's own terminator supplies
    // the sixteenth byte compared. A new, empty or foreign file gives zeros, which pass both
    // version tests in Connect and leave the verdict to Setup.
    if (n != ssize_t(sizeof header) || std::memcmp(header, "SQLite format 3", 16) != 0)
        return {0, 0};
    return {header[18], header[19]};
}

} // namespace

// Called for a header with a newer write version and for a schema Setup could not parse. Only get_
// and has_ are prepared, so set_, del_ and clear_ stay null and Apply refuses each write without
// touching the file. Any connection Setup left open is closed first, since db_ is overwritten.
Store::Fault Store::ReadOnly(const std::string& name, std::string why, std::string& error) {
    Close();
    if (sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = "store " + Quoted(path_) +
                " cannot be read: " + (db_ ? sqlite3_errmsg(db_) : "out of memory") +
                "; nothing was changed";
        return Fault::Other;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_handler(db_, BusyWait, &busyUntil_);
    // Parts of the schema this SQLite cannot parse are left unparsed, so the table of
    // progress still reads.
    sqlite3_exec(db_, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
    int rc = sqlite3_prepare_v2(db_, "SELECT value FROM prefs WHERE key = ?1", -1, &get_, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db_, "SELECT 1 FROM prefs WHERE key = ?1", -1, &has_, nullptr);
    sqlite3_stmt* all = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &all, nullptr);
    // Every row is read once, not to keep it but to prove the table readable from end to end. Only
    // SQLITE_DONE passes; a prepare that failed leaves its own code in rc and skips the loop.
    while (rc == SQLITE_OK && (rc = sqlite3_step(all)) == SQLITE_ROW)
        rc = SQLITE_OK;
    sqlite3_finalize(all);
    if (rc != SQLITE_DONE) {
        // Extended result codes are on, and the low byte holds the basic one: SQLITE_BUSY_SNAPSHOT
        // is 517, and 517 & 0xff is 5, which is SQLITE_BUSY.
        int primary = rc & 0xff;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
            error = InUse(path_);
            return Fault::Busy;
        }
        // Not our table after all: a damaged file.
        return Fault::Damaged;
    }
    // Set only after the whole table has been read, because a non-empty readOnly_ makes Failure
    // explain a held write as refused by a newer store.
    readOnly_ = std::move(why);
    Log::Warning("store " + Quoted(path_) + " " + readOnly_ +
                 "; its progress is read, and nothing is written to it");
    return Fault::None;
}

Store::~Store() {
    Close();
}

// Opens path_ and returns None with the statements ready, or a Fault. On a fault db_ may still
// hold a handle, so the caller must Close before using the path again.
Store::Fault Store::Connect(std::string& error) {
    // An absolute name is never read as an SQLite URI, whatever the path says.
    std::string name = path_ == kMemory ? path_ : fs::absolute(path_).string();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // Switching a file to the write-ahead log while another process opens it can be
    // refused at once, without the busy handler's wait: try again until the timeout.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    if (path_ != kMemory) {
        // Versions {2, 2}, and {0, 0} for a file not there yet, go on to the normal opening. {3,
        // 2} is opened for reading only, and {3, 3} is refused before SQLite touches the file.
        auto [writeVersion, readVersion] = FormatVersions(name);
        if (readVersion > 2) {
            error = "store " + Quoted(path_) + " was written by a newer version (file format " +
                    std::to_string(readVersion) +
                    ") that this one cannot read; nothing was changed";
            return Fault::Other;
        }
        if (writeVersion > 2)
            return ReadOnly(name,
                            "was written by a newer version (file format " +
                                std::to_string(writeVersion) + ")",
                            error);
    }
    for (;;) {
        if (sqlite3_open_v2(name.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            error = "store " + Quoted(path_) +
                    " cannot be opened: " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
            return Fault::Other;
        }
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_handler(db_, BusyWait, &busyUntil_);
        Fault fault = Setup(error);
        if (fault == Fault::Newer)
            fault = ReadOnly(name, "holds data a newer version wrote, which this one cannot parse",
                             error);
        // Only Busy is tried again, on a new connection each time. The deadline is looked at after
        // an attempt, so at least one is made and the last may run past it by its own waits.
        if (fault != Fault::Busy || std::chrono::steady_clock::now() >= deadline) return fault;
        Close();
        error.clear();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

Store::Fault Store::Setup(std::string& error) {
    std::string checkResult;
    auto run = [&](const char* sql, std::string* firstRow) {
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql, -1, &s, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(s);
            if (rc == SQLITE_ROW && firstRow && sqlite3_column_text(s, 0))
                *firstRow = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            while (rc == SQLITE_ROW)
                rc = sqlite3_step(s);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
        sqlite3_finalize(s);
        return rc;
    };
    auto prep = [this](const char* sql, sqlite3_stmt** out) {
        return sqlite3_prepare_v2(db_, sql, -1, out, nullptr);
    };
    // The tables come first, before anything is written: reading them tells a busy store
    // from a damaged one, a newer store from ours, and another program's file from a store.
    std::vector<std::string> tables;
    {
        sqlite3_stmt* q = nullptr;
        int rc = sqlite3_prepare_v2(
            db_, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name", -1, &q,
            nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(q)) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(q, 0);
            tables.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
            rc = SQLITE_OK;
        }
        sqlite3_finalize(q);
        if (rc != SQLITE_DONE) {
            int primary = rc & 0xff;
            // A schema this SQLite cannot parse: a newer store if its progress still reads.
            if (primary == SQLITE_CORRUPT) return Fault::Newer;
            if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
                error = InUse(path_);
                return Fault::Busy;
            }
            // A file that is not a database is not reported here. It passes on to the statements
            // below, and the mapping at the end turns that code into Damaged, which leads to
            // MoveAside.
            if (primary != SQLITE_NOTADB) {
                error = "store " + Quoted(path_) + " cannot be read: " + Cause(db_) +
                        "; nothing was changed";
                return Fault::Other;
            }
        }
        // A database without tables is accepted as a new store, and one that has prefs beside
        // other tables is accepted too. Only a file with tables but no prefs is taken for another
        // program's and left alone.
        if (rc == SQLITE_DONE && !tables.empty() &&
            std::find(tables.begin(), tables.end(), "prefs") == tables.end()) {
            std::string names;
            for (size_t i = 0; i < tables.size() && i < 5; ++i)
                names += (i ? ", " : "") + Printable(tables[i], 40);
            if (tables.size() > 5) names += ", ...";
            error = "store " + Quoted(path_) + " is a database of another program (tables " +
                    names + "), not a sneakhouse store; nothing was changed";
            return Fault::Other;
        }
    }
    int rc = SQLITE_OK;
    if ((rc = run("PRAGMA journal_mode=WAL", nullptr)) == SQLITE_OK &&
        (rc = run("PRAGMA synchronous=FULL", nullptr)) == SQLITE_OK &&
        (rc = run("PRAGMA quick_check", &checkResult)) == SQLITE_OK) {
        // The check reports damage as text in its rows while the statement itself succeeds, so rc
        // alone would miss it.
        if (checkResult != "ok") return Fault::Damaged;
        // The table must exist before the statements are prepared, since preparing one against a
        // missing table fails. The chain stops at the first error with its code in rc; statements
        // prepared by then are released by Close.
        if ((rc = run("CREATE TABLE IF NOT EXISTS prefs "
                      "(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)",
                      nullptr)) == SQLITE_OK &&
            (rc = prep("SELECT value FROM prefs WHERE key = ?1", &get_)) == SQLITE_OK &&
            (rc = prep("SELECT 1 FROM prefs WHERE key = ?1", &has_)) == SQLITE_OK &&
            (rc = prep("INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                       "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                       &set_)) == SQLITE_OK &&
            (rc = prep("DELETE FROM prefs WHERE key = ?1", &del_)) == SQLITE_OK &&
            (rc = prep("DELETE FROM prefs", &clear_)) == SQLITE_OK)
            return Fault::None;
    }
    int primary = rc & 0xff;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) return Fault::Damaged;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        error = InUse(path_);
        return Fault::Busy;
    }
    error = "store " + Quoted(path_) + " cannot be opened: " + Cause(db_) + "; nothing was changed";
    return Fault::Other;
}

// Statements go before the connection, because sqlite3_close refuses while one is still open.
// Finalising null does nothing, so this may run on a half-opened store and more than once; a
// failed open can also leave a handle, which is released here.
void Store::Close() {
    for (sqlite3_stmt** s : {&get_, &has_, &set_, &del_, &clear_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

// Renames the broken store to a free name and returns true once path_ is vacant. For a.db at
// second 100 the names tried are a.db.corrupt-100, then a.db.corrupt-100-2 and so on up to
// a.db.corrupt-100-1000.
bool Store::MoveAside(std::string& error) {
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    std::string base = path_ + ".corrupt-" + std::to_string(stamp);
    std::error_code ec;
    for (int n = 1; n <= kMaxBackupsPerSecond; ++n) {
        std::string target = n == 1 ? base : base + "-" + std::to_string(n);
        bool sidecarTaken = false;
        for (const char* suffix : kSidecars)
            sidecarTaken = sidecarTaken || fs::exists(target + suffix);
        // A companion file already under that name would be taken for part of this backup when
        // someone opens it, so the name counts as used.
        if (sidecarTaken) continue;
        if (!RenameNoReplace(path_, target, ec)) {
            if (ec == std::errc::file_exists) continue;
            error = "store " + Quoted(path_) +
                    " is not a usable database and could not be moved to " + Quoted(target) + ": " +
                    ec.message();
            return false;
        }
        // The journal belongs to the broken file.
        for (const char* suffix : kSidecars)
            if (fs::exists(path_ + suffix)) RenameNoReplace(path_ + suffix, target + suffix, ec);
        movedAside_ = target;
        Log::Error("store " + Quoted(path_) + " is not a usable database; moved it to " +
                   Quoted(target) + " and started a fresh store");
        return true;
    }
    error = "store " + Quoted(path_) + " is not a usable database, and " +
            std::to_string(kMaxBackupsPerSecond) + " backups of it this second already exist";
    return false;
}

// The cases are ordered by where the reason lives. Without a connection it is the opening error;
// for a read-only store no write statement ran, so SQLite has no error to give; otherwise the
// connection's last code decides, so this must directly follow the failed call.
std::string Store::Failure(std::string_view what, std::string_view key) const {
    std::string subject =
        key.empty() ? std::string(what) : std::string(what) + " \"" + Printable(key, 64) + "\"";
    if (!db_) return "store " + Quoted(path_) + ": " + subject + " failed: " + error_;
    if (!readOnly_.empty())
        return "store " + Quoted(path_) + ": " + subject + " refused: the store " + readOnly_ +
               ", so this version never writes to it";
    int primary = sqlite3_errcode(db_) & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_PROTOCOL)
        return "store in use by another process: " + Quoted(path_) + ": " + subject +
               " failed after waiting " + std::to_string(kBusyTimeoutMs) + " ms";
    return "store " + Quoted(path_) + ": " + subject + " failed: " + Cause(db_);
}

// Used for failed reads, which give their default and leave failure_ alone, since that text stands
// for writes still waiting.
void Store::Report(std::string_view what, std::string_view key) const {
    Log::Error(Failure(what, key));
}

namespace {
// Resets the statement on every way out of the scope. A SELECT left unfinished would keep its read
// transaction open, and a binding left behind would keep the last key in memory.
struct Reset {
    sqlite3_stmt* s;
    ~Reset() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};
void BindKey(sqlite3_stmt* s, std::string_view key) {
    // SQLITE_TRANSIENT makes SQLite copy the key, so the view need not outlive the call, and the
    // explicit length means it need not end in a zero.
    sqlite3_bind_text(s, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
}
bool Retryable(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_PROTOCOL;
}
} // namespace

bool Store::Apply(const Write& w) {
    return Apply(w.op, w.key, w.value);
}

bool Store::Apply(Op op, std::string_view key, int value) {
    // The statement is null when the store did not open or is read-only. The false returned then
    // makes Submit hold the write.
    sqlite3_stmt* s = op == Op::Set ? set_ : op == Op::Delete ? del_ : clear_;
    if (!s) return false;
    // A write that meets another writer's newer snapshot is refused at once, without the
    // busy handler's wait: try again until the timeout has passed.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (;;) {
        Reset r{s};
        if (op != Op::Clear) BindKey(s, key);
        if (op == Op::Set) sqlite3_bind_int64(s, 2, value);
        int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE) return true;
        // Errors that waiting cannot cure, such as a full disk, return at once. The others are
        // tried every 2 ms until the deadline, with a reset and new bindings for each attempt.
        if (!Retryable(rc) || std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void Store::Submit(Op op, std::string_view key, int value) {
    // Behind a held write every later one waits too, so they land in order. Only a held
    // write is copied: a frame that saves allocates nothing.
    if (failure_.empty() && Apply(op, key, value)) return;
    Write w{op, std::string(key), value};
    if (failure_.empty()) {
        // Indexed by the value of Op, so the texts must stay in the order Set, Delete, Clear.
        static constexpr const char* kWhat[] = {"writing", "deleting", "deleting all keys"};
        failure_ = Failure(kWhat[int(w.op)], w.key);
        Log::Error(failure_ + "; progress is held until it can be saved");
    }
    // A clear makes the writes held before it pointless. After a held set of a, a clear and a set
    // of b, the list is just the clear and b; the clear itself must stay, as the file may still
    // hold old keys.
    if (w.op == Op::Clear) held_.clear();
    held_.push_back(std::move(w));
}

bool Store::RetryWrites() {
    size_t done = 0;
    // Stops at the first write that fails, so none overtakes an earlier one. With three held and
    // the second failing, done is 1, one is erased and two remain; a write is removed only after
    // it reached the store.
    while (done < held_.size() && Apply(held_[done]))
        ++done;
    held_.erase(held_.begin(), held_.begin() + std::ptrdiff_t(done));
    if (held_.empty()) {
        if (!failure_.empty()) Log::Info("store " + Quoted(path_) + ": held progress saved");
        failure_.clear();
        return true;
    }
    failure_ = Failure("writing", held_.front().key);
    return false;
}

// Searches from the newest entry back, so the latest write to a key wins. Meeting a clear ends the
// search with cleared set, which tells the caller not to ask the table: its rows are already
// deleted as far as readers go. The pointer is valid only until held_ changes.
const Store::Write* Store::Held(std::string_view key, bool& cleared) const {
    cleared = false;
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
        if (it->op == Op::Clear) {
            cleared = true;
            return nullptr;
        }
        if (it->key == key) return &*it;
    }
    return nullptr;
}

int Store::GetInt(std::string_view key, int defaultValue) const {
    bool cleared = false;
    // A held delete gives the default even though the table may still have the row.
    if (const Write* w = Held(key, cleared)) return w->op == Op::Set ? w->value : defaultValue;
    if (cleared || !get_) return defaultValue;
    Reset r{get_};
    BindKey(get_, key);
    int rc = sqlite3_step(get_);
    if (rc == SQLITE_ROW) return ClampToInt(sqlite3_column_int64(get_, 0));
    // SQLITE_DONE means the key has no row, which is no error; other codes are logged and also end
    // in the default.
    if (rc != SQLITE_DONE) Report("reading", key);
    return defaultValue;
}

std::vector<std::pair<std::string, int>> Store::All() const {
    std::vector<std::pair<std::string, int>> all;
    sqlite3_stmt* q = nullptr;
    if (db_ && sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs ORDER BY key", -1, &q,
                                  nullptr) == SQLITE_OK) {
        while (sqlite3_step(q) == SQLITE_ROW) {
            // SQLite lets a column hold other types than the declared one, so the type is tested
            // before the text is fetched, as fetching would convert a number to text.
            if (sqlite3_column_type(q, 0) != SQLITE_TEXT) continue;
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
            if (!text) continue;
            // The length comes from SQLite, so a key with a zero byte inside is kept whole.
            all.emplace_back(std::string(text, size_t(sqlite3_column_bytes(q, 0))),
                             ClampToInt(sqlite3_column_int64(q, 1)));
        }
    }
    sqlite3_finalize(q);
    // Held writes, applied in order over what the file holds.
    for (const Write& w : held_) {
        if (w.op == Op::Clear) {
            all.clear();
            continue;
        }
        auto it =
            std::find_if(all.begin(), all.end(), [&](const auto& kv) { return kv.first == w.key; });
        if (w.op == Op::Delete) {
            if (it != all.end()) all.erase(it);
        } else if (it != all.end()) {
            it->second = w.value;
        } else {
            // Inserting at the lower bound keeps the list sorted by key, matching the query's
            // bytewise order. The 0 in the searched pair has no effect, because the key is known
            // to be absent here and pairs compare by value only when keys are equal.
            all.emplace(std::lower_bound(all.begin(), all.end(), std::make_pair(w.key, 0)), w.key,
                        w.value);
        }
    }
    return all;
}

bool Store::HasKey(std::string_view key) const {
    bool cleared = false;
    // The newest held write decides: a set means the key exists, a delete that it does not,
    // whatever the table says.
    if (const Write* w = Held(key, cleared)) return w->op == Op::Set;
    if (cleared || !has_) return false;
    Reset r{has_};
    BindKey(has_, key);
    int rc = sqlite3_step(has_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) Report("reading", key);
    return rc == SQLITE_ROW;
}

void Store::SetInt(std::string_view key, int value) {
    Submit(Op::Set, key, value);
}

void Store::DeleteKey(std::string_view key) {
    Submit(Op::Delete, key, 0);
}

void Store::DeleteAll() {
    Submit(Op::Clear, "", 0);
}

} // namespace sneak
