/*
 * Holds text and integer values in a map and mirrors changes to a SQLite table, so getters are
 * answered from memory and SQL runs only to open, load and write. The constructor takes one of two
 * paths: a writable open that checks, loads and prepares statements, or a read-only one that fills
 * the map and closes the file again. A write goes through writable(), which first rewrites the
 * whole table if earlier writes were missed; an error goes to failed(), which replaces a damaged
 * file or marks it as behind. Getters and setters lock the mutex; the Impl methods do not lock it
 * themselves.
 */
#include "engine/platform/Preferences.h"
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include "engine/core/Log.h"
#include "engine/platform/Storage.h"

namespace eng {

namespace {

// Only the member that `kind` selects counts. The kind is stored beside the value, so "7" saved as
// text comes back as text and getInt() gives its default for it.
struct Value {
    char kind = 's';  // 's' text, 'i' 32-bit integer
    std::string text;
    std::int32_t number = 0;
};

/// A failed step of opening or writing: SQLite's extended result code and its message.
struct Failure {
    int code = SQLITE_ERROR;
    std::string reason;
};

/// What SQLite itself calls a damaged file; everything else (a full disk, a read-only
/// folder, an I/O error, a lock) leaves the file as it is.
bool isDamage(int code) {
    // The low byte of an extended code is its primary code: SQLITE_CORRUPT_INDEX is 779, and 779 &
    // 0xff gives 11, SQLITE_CORRUPT. Without the mask the extended codes turned on after opening
    // would slip past this test.
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// lstat looks at the name itself, so a link that points nowhere still counts as existing.
bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

/// The path as a SQLite URI file name ("%", "?" and "#" would otherwise end it).
std::string uriPath(const std::string& path) {
    std::string out;
    // Unsigned, because std::isalnum needs a non-negative argument and bytes above 127 can be
    // negative as plain char.
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            out += static_cast<char>(c);
        } else {
            // Room for "%", two hex digits and the ending zero: a space becomes "%20", "?" becomes
            // "%3F".
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

/// Renames a damaged store (and its -wal file) to "<path>.corrupt-<seconds>[-n]", never
/// over an earlier copy. Returns the new name, or none with `error` set.
std::optional<std::string> moveAside(const std::string& path, std::string& error) {
    const auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::optional<std::string> aside;
    // The first try has no number and later ones end in "-2", "-3" and so on up to "-999", so
    // copies made within the same second get names of their own.
    for (int n = 1; n < 1000 && !aside; ++n) {
        std::string name = path + ".corrupt-" + std::to_string(stamp) + (n > 1 ? "-" + std::to_string(n) : "");
        // The store and its -wal file move under one name, so a name is passed over when either of
        // the two is taken.
        if (exists(name) || exists(name + "-wal")) continue;
        // Another process can take the name after the check above, so the rename itself refuses to
        // overwrite. EEXIST goes on to the next number; another error ends the search.
        if (Storage::renameNoReplace(path, name)) {
            aside = name;
        } else if (errno != EEXIST) {
            error = std::strerror(errno);
            return std::nullopt;
        }
    }
    if (!aside) {
        error = "no free name";
        return std::nullopt;
    }
    // A -wal file left beside a new store would be replayed into it.
    const std::string wal = path + "-wal";
    // Moving the -wal file keeps its rows with the copy, and deleting it is the second choice. If
    // neither works the caller gets none, although the main file is renamed by then, because a new
    // store must not start beside that -wal file.
    if (exists(wal) && !Storage::renameNoReplace(wal, *aside + "-wal") && ::unlink(wal.c_str()) != 0) {
        error = "kept it as " + *aside + " but its -wal file cannot be moved: " + std::strerror(errno);
        return std::nullopt;
    }
    ::unlink((path + "-shm").c_str());
    return aside;
}

}  // namespace

// The state of one store. After construction a non-null `db` is a connection open for writing; a
// null one means that writes stay in `values`. The three statements belong to `db` and are
// prepared and finalized together with it.
struct Preferences::Impl {
    std::string path;
    Access access = Access::ReadWrite;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* raise = nullptr;
    // What the getters see; its key order is also the order of all().
    std::map<std::string, Value> values;
    mutable std::mutex m;
    // The latest reason why writes stay in memory; catchUp() clears it.
    std::optional<std::string> notSaved;
    bool behind = false;  // the file lacks some of the run's writes
    bool damaged = false;
    bool readFailed = false;

    // The message is copied before closeDb(), since it belongs to the connection. Closing here
    // leaves `db` null after a failed step, so a later open does not leak the old handle. That
    // includes the handle sqlite3_open_v2 can give back even when it fails.
    Failure failure(int code) {
        Failure f{code, db ? sqlite3_errmsg(db) : sqlite3_errstr(code)};
        closeDb();
        return f;
    }

    // Statements go first, because sqlite3_close refuses a connection that still has unfinalized
    // ones. A second call does nothing: the pointers are null by then, and sqlite3_finalize
    // accepts null.
    void closeDb() {
        for (sqlite3_stmt** st : {&upsert, &remove, &raise}) {
            sqlite3_finalize(*st);
            *st = nullptr;
        }
        if (db) sqlite3_close(db);
        db = nullptr;
    }

    // Runs before makePrivate() or SQLite touches the path, so a link, folder or device is turned
    // down unchanged. A missing file is no failure here: the writable open creates it and the
    // read-only one treats it as an empty store.
    std::optional<Failure> refuseOddFile() const {
        struct stat st {};
        if (path == ":memory:" || ::lstat(path.c_str(), &st) != 0) return std::nullopt;
        if (S_ISREG(st.st_mode)) return std::nullopt;
        return Failure{SQLITE_CANTOPEN, S_ISLNK(st.st_mode) ? "it is a symbolic link" : "it is not a regular file"};
    }

    // SQLite answers with a single row "ok" or with rows that describe problems, of which the
    // first is enough for the log. Those rows come without an SQLite error, so they are turned
    // into SQLITE_CORRUPT by hand for isDamage() to recognise. The connection is closed on
    // failure.
    std::optional<Failure> quickCheck() {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check;", -1, &st, nullptr);
        std::string first;
        if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            first = t ? t : "";
            std::replace(first.begin(), first.end(), '\n', ' ');
            // A row was read, which is success here; a result with no row keeps SQLITE_DONE and
            // fails below.
            rc = SQLITE_OK;
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_OK) return failure(rc);
        if (first != "ok") {
            closeDb();
            return Failure{SQLITE_CORRUPT, "quick_check: " + first};
        }
        return std::nullopt;
    }

    // Fills `values` from the table. A read that breaks off halfway drops the rows it already had,
    // so part of a store is not shown as the whole.
    std::optional<Failure> load() {
        values.clear();
        sqlite3_stmt* st = nullptr;
        // A store begun but left before its table was made (a kill at its first start) holds
        // nothing yet: an empty store, not one that cannot be read.
        int rc = sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'prefs';", -1, &st,
                                    nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(st);
        sqlite3_finalize(st);
        st = nullptr;
        if (rc == SQLITE_DONE) return std::nullopt;
        if (rc != SQLITE_ROW) return failure(rc);
        rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs;", -1, &st, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            // Lets the loop condition step again. The loop ends on SQLITE_DONE after the last row,
            // or on an error code.
            rc = SQLITE_OK;
            auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            Value v;
            if (kind && kind[0] == 'i') {
                v.kind = 'i';
                v.number = sqlite3_column_int(st, 2);
            } else if (auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 2))) {
                // The length comes from SQLite, so text with a zero byte inside stays whole. It is
                // asked for after the text, since fetching the text may convert the value and
                // change its length.
                v.text.assign(t, static_cast<std::size_t>(sqlite3_column_bytes(st, 2)));
            }
            values[std::string(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 0)))] = std::move(v);
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) {
            values.clear();
            return failure(rc);
        }
        return std::nullopt;
    }

    /// The store and the files SQLite keeps beside it (which take the store's mode) are
    /// private whatever the umask: made 0600 here, and an older store of ours set to 0600.
    void makePrivate() const {
        if (path == ":memory:") return;
        // O_EXCL lets this succeed only for a new file; an existing store goes on to the loop
        // below. SQLite takes the empty file made here as an empty database.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::fchmod(fd, 0600);  // the umask only takes bits away, but a created mode is exact this way
            ::close(fd);
            return;
        }
        // Only regular files of this user that group or others can reach are changed, and bits are
        // only taken away: 0644 becomes 0600, while 0400 is left as it is.
        for (const std::string& p : {path, path + "-wal", path + "-shm"}) {
            struct stat st {};
            if (::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                (st.st_mode & 077) != 0)
                ::chmod(p.c_str(), st.st_mode & 0700);
        }
    }

    // The order matters: the mode is set before SQLite opens the file, the table exists before
    // load() and the statements that name it, and the check runs before rows are read. load()
    // overwrites `values`, so a caller that still needs them must move them out first.
    std::optional<Failure> openWritable() {
        if (auto f = refuseOddFile()) return f;
        makePrivate();
        int rc = sqlite3_open_v2(
            path.c_str(), &db,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
        if (rc != SQLITE_OK) return failure(rc);
        sqlite3_extended_result_codes(db, 1);
        // Waits up to 2000 ms for another connection's lock before a call gives SQLITE_BUSY.
        sqlite3_busy_timeout(db, 2000);
        // In WAL mode with synchronous=NORMAL a commit is not synced to disk each time. It
        // survives a killed process, while a power cut may take back the last commits without
        // damaging the file.
        const char* setup =
            "PRAGMA journal_mode=WAL;"
            "PRAGMA synchronous=NORMAL;"
            "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value) WITHOUT ROWID;";
        if ((rc = sqlite3_exec(db, setup, nullptr, nullptr, nullptr)) != SQLITE_OK) return failure(rc);
        if (auto f = quickCheck()) return f;
        if (auto f = load()) return f;
        // `excluded` is the row that met an existing key, so that key takes over both the new kind
        // and the new value.
        const char* upsertSql =
            "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
            "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value;";
        // The old row's values are read by the SET, so the count is raised in this one statement.
        const char* raiseSql =
            "INSERT INTO prefs(key, kind, value) VALUES(?1, 'i', max(?2, 0)) "
            "ON CONFLICT(key) DO UPDATE SET kind = 'i', value = min(2147483647, "
            "CASE WHEN kind = 'i' AND value > 0 THEN value ELSE 0 END + ?2) RETURNING value;";
        if ((rc = sqlite3_prepare_v2(db, upsertSql, -1, &upsert, nullptr)) != SQLITE_OK ||
            (rc = sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1;", -1, &remove, nullptr)) != SQLITE_OK ||
            (rc = sqlite3_prepare_v2(db, raiseSql, -1, &raise, nullptr)) != SQLITE_OK)
            return failure(rc);
        return std::nullopt;
    }

    /// Reads the store without writing anything beside it: an immutable open when no
    /// -wal file holds newer rows, else a read-only one.
    std::optional<Failure> openReadOnly() {
        values.clear();
        if (auto f = refuseOddFile()) return f;
        if (!exists(path)) return std::nullopt;
        std::vector<std::string> uris;
        // With a -wal file two opens are tried in turn: mode=ro, which sees the rows in it, then
        // immutable, which reads the main file alone. Without one only the second is tried.
        if (exists(path + "-wal")) uris.push_back("file:" + uriPath(path) + "?mode=ro");
        uris.push_back("file:" + uriPath(path) + "?immutable=1");
        std::optional<Failure> last;
        for (const auto& uri : uris) {
            int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW,
                                     nullptr);
            if (rc != SQLITE_OK) {
                last = failure(rc);
                continue;
            }
            sqlite3_extended_result_codes(db, 1);
            // Both calls close the connection when they fail, so the next try starts afresh.
            // Damage ends the tries at once, and its failure is the one returned.
            if ((last = quickCheck()) || (last = load())) {
                if (isDamage(last->code)) break;
                continue;
            }
            // The rows are in `values` now. With `db` null again no lock is held, and later writes
            // stay in memory.
            closeDb();
            return std::nullopt;
        }
        return last;
    }

    // Logs only on the change from saved to not saved, so a full disk does not add a line for each
    // write; later calls just replace the reason.
    void setNotSaved(const std::string& why) {
        if (!notSaved)
            Log::error("Progress cannot be saved: preferences store " + path + " " + why +
                       "; this run's progress is kept in memory only");
        notSaved = why;
    }

    /// Moves the damaged store aside and starts a new one holding the values in memory.
    void replaceDamaged(const std::string& reason) {
        // Closed before the rename, or the open connection would go on using the file under its
        // new name.
        closeDb();
        std::string error;
        auto aside = moveAside(path, error);
        if (!aside) {
            damaged = true;
            Log::error("Preferences store " + path + " is damaged (" + reason + "); it could not be moved aside (" +
                       error + ")");
            setNotSaved("is damaged");
            return;
        }
        // openWritable() loads the new, empty table over `values`, so they are moved out first and
        // put back on either outcome. After damage met during the run they hold what was loaded
        // and written so far.
        auto kept = std::move(values);
        if (auto f = openWritable()) {
            values = std::move(kept);
            Log::error("Preferences store " + path + " is damaged (" + reason + "); kept it as " + *aside +
                       " but a new one cannot be made (" + f->reason + ")");
            setNotSaved("cannot be made anew");
            return;
        }
        Log::error("Preferences store " + path + " is damaged (" + reason + "); kept it as " + *aside +
                   " and started a new one");
        values = std::move(kept);
        if (int rc = writeAll(); rc != SQLITE_OK) {
            behind = true;
            setNotSaved(std::string("cannot be written (") + sqlite3_errstr(rc) + ")");
        }
    }

    /// Writes every value in memory to the file in one transaction.
    int writeAll() {
        // The delete and the inserts share one transaction, so a failure midway brings back the
        // old rows instead of leaving a half-filled table. IMMEDIATE asks for the write lock at
        // the start, so a busy file shows before a row is touched.
        int rc = sqlite3_exec(db, "BEGIN IMMEDIATE; DELETE FROM prefs;", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) rc = sqlite3_extended_errcode(db);
        for (auto it = values.begin(); rc == SQLITE_OK && it != values.end(); ++it)
            rc = bindAndStep(it->first, it->second);
        if (rc == SQLITE_OK) {
            if (sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK) return SQLITE_OK;
            rc = sqlite3_extended_errcode(db);
        }
        // The result is ignored so that `rc` keeps the first error. After a failed BEGIN there is
        // nothing to roll back and this has no effect.
        sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
        return rc;
    }

    // Rewrites the whole table rather than a list of missed writes, which covers missed deletes
    // too.
    bool catchUp() {
        int rc = writeAll();
        if (rc != SQLITE_OK) {
            failed(rc);
            return false;
        }
        behind = false;
        if (notSaved) Log::info("Preferences store " + path + " is saved again");
        notSaved.reset();
        return true;
    }

    // Damage leads to a new file. Other errors keep the connection and set `behind`, so the next
    // write tries again with all values: once a full disk has room, that write saves everything
    // missed.
    void failed(int rc) {
        std::string reason = sqlite3_errstr(rc);
        if (isDamage(rc)) return replaceDamaged(reason);
        behind = true;
        setNotSaved("cannot be written (" + reason + ")");
    }

    // Gives SQLITE_OK instead of SQLITE_DONE, so callers test for one success value. The reset
    // readies the statement for its next use and leaves the step's error readable on the
    // connection.
    int bindAndStep(const std::string& key, const Value& v) {
        sqlite3_bind_text(upsert, 1, key.c_str(), int(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(upsert, 2, v.kind == 'i' ? "i" : "s", 1, SQLITE_STATIC);
        if (v.kind == 'i')
            sqlite3_bind_int(upsert, 3, v.number);
        else
            sqlite3_bind_text(upsert, 3, v.text.c_str(), int(v.text.size()), SQLITE_TRANSIENT);
        int rc = sqlite3_step(upsert);
        sqlite3_reset(upsert);
        sqlite3_clear_bindings(upsert);
        return rc == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db);
    }

    /// Whether the file can take a write now (catching up on earlier ones first).
    bool writable() { return db && (!behind || catchUp()); }

    void put(const std::string& key, const Value& v) {
        // The map comes first, so the value is already in it if catchUp() or replaceDamaged()
        // writes everything out, and getters see it even when the file takes no write.
        values[key] = v;
        if (!writable()) return;
        if (int rc = bindAndStep(key, v); rc != SQLITE_OK) failed(rc);
    }

    // An absent key is no error: the DELETE matches no row and still ends in SQLITE_DONE.
    void erase(const std::string& key) {
        values.erase(key);
        if (!writable()) return;
        sqlite3_bind_text(remove, 1, key.c_str(), int(key.size()), SQLITE_TRANSIENT);
        int rc = sqlite3_step(remove);
        sqlite3_reset(remove);
        sqlite3_clear_bindings(remove);
        if (rc != SQLITE_DONE) failed(sqlite3_extended_errcode(db));
    }

    // writable() runs before the map changes, so catching up stores the old count and the
    // statement then adds `delta` just once.
    std::int32_t raiseInt(const std::string& key, std::int32_t delta) {
        if (writable()) {
            sqlite3_bind_text(raise, 1, key.c_str(), int(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(raise, 2, delta);
            int rc = sqlite3_step(raise);
            std::optional<std::int32_t> raised;
            if (rc == SQLITE_ROW) {
                raised = sqlite3_column_int(raise, 0);
                // RETURNING gives its row before the statement is finished. This second step runs
                // it to the end, where an error of the commit would show.
                rc = sqlite3_step(raise);
            }
            sqlite3_reset(raise);
            sqlite3_clear_bindings(raise);
            if (rc == SQLITE_DONE && raised) {
                // The map takes the number the file now holds, not a sum of its own.
                values[key] = Value{'i', {}, *raised};
                return *raised;
            }
            failed(sqlite3_extended_errcode(db));
        }
        // Reached when the file did not take the write. The sum is made in 64 bits: 2147483600 +
        // 100 is 2147483700, which is held at 2147483647 instead of overflowing. A text value or
        // an absent key counts as 0, so a `delta` of 3 gives 3.
        auto it = values.find(key);
        std::int64_t base =
            it != values.end() && it->second.kind == 'i' && it->second.number > 0 ? it->second.number : 0;
        auto raised = static_cast<std::int32_t>(std::clamp<std::int64_t>(base + delta, 0, INT32_MAX));
        values[key] = Value{'i', {}, raised};
        return raised;
    }
};

// A store that cannot be opened is not reported by an exception: the object works from memory, and
// notSavedReason(), damaged() and readFailed() tell what happened.
Preferences::Preferences(const std::string& path, Access access) : impl_(std::make_unique<Impl>()), path_(path) {
    Impl& s = *impl_;
    s.path = path;
    s.access = access;
    if (access != Access::ReadWrite) {
        if (auto f = s.openReadOnly()) {
            s.damaged = isDamage(f->code);
            s.readFailed = true;
            std::string aside;
            if (s.damaged && access == Access::Unsaved) {
                const std::string folder = std::filesystem::path(path).parent_path().string();
                // Only explains in the log why the damaged file stays where it is; nothing is
                // moved in this mode.
                if (::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0)
                    aside = std::string("; it could not be moved aside (") + std::strerror(errno) + ")";
            }
            Log::error("Preferences store " + path + (s.damaged ? " is damaged (" : " cannot be read (") + f->reason +
                       ")" + aside);
        }
        if (access == Access::Unsaved) s.setNotSaved("is in a folder this run cannot write");
        return;
    }
    // An error here is dropped, because openWritable() then fails on the missing folder and its
    // reason is reported.
    if (path != ":memory:") {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    }
    auto f = s.openWritable();
    if (!f) return;
    if (isDamage(f->code)) {
        s.replaceDamaged(f->reason);
        return;
    }
    // Not damaged, only not writable: show what it holds and keep this run's writes here.
    if (auto r = s.openReadOnly()) {
        s.damaged = isDamage(r->code);
        Log::error("Preferences store " + path + " cannot be read either (" + r->reason + ")");
    }
    s.setNotSaved("cannot be written (" + f->reason + ")");
}

// No values are written here, since each write was committed by its own call.
Preferences::~Preferences() {
    impl_->closeDb();
}

namespace {
// Shared by all stores of the process, and atomic because they are read without a store's mutex.
std::atomic<std::uint64_t> g_revision{1};
std::atomic<std::uint64_t> g_reads{0};
}  // namespace

std::uint64_t Preferences::revision() {
    return g_revision;
}

std::uint64_t Preferences::reads() {
    return g_reads;
}

void Preferences::setString(const std::string& key, const std::string& value) {
    ++g_revision;
    std::lock_guard lock(impl_->m);
    impl_->put(key, Value{'s', value, 0});
    Storage::written();
}

void Preferences::setInt(const std::string& key, std::int32_t value) {
    ++g_revision;
    std::lock_guard lock(impl_->m);
    impl_->put(key, Value{'i', {}, value});
    Storage::written();
}

std::int32_t Preferences::raiseInt(const std::string& key, std::int32_t delta) {
    ++g_revision;
    std::lock_guard lock(impl_->m);
    const std::int32_t raised = impl_->raiseInt(key, delta);
    Storage::written();
    return raised;
}

std::string Preferences::getString(const std::string& key, const std::string& def) const {
    ++g_reads;
    std::lock_guard lock(impl_->m);
    auto it = impl_->values.find(key);
    // Kinds are not converted: an integer 5 asked for as text gives `def`.
    return it != impl_->values.end() && it->second.kind == 's' ? it->second.text : def;
}

std::int32_t Preferences::getInt(const std::string& key, std::int32_t def) const {
    ++g_reads;
    std::lock_guard lock(impl_->m);
    auto it = impl_->values.find(key);
    return it != impl_->values.end() && it->second.kind == 'i' ? it->second.number : def;
}

bool Preferences::hasKey(const std::string& key) const {
    ++g_reads;
    std::lock_guard lock(impl_->m);
    return impl_->values.count(key) > 0;
}

void Preferences::deleteKey(const std::string& key) {
    ++g_revision;
    std::lock_guard lock(impl_->m);
    impl_->erase(key);
    Storage::written();
}

void Preferences::deleteAll() {
    ++g_revision;
    std::lock_guard lock(impl_->m);
    // Cleared first, so if earlier writes were missed, catching up already stores an empty table.
    impl_->values.clear();
    if (!impl_->writable()) return;
    if (sqlite3_exec(impl_->db, "DELETE FROM prefs;", nullptr, nullptr, nullptr) != SQLITE_OK)
        impl_->failed(sqlite3_extended_errcode(impl_->db));
    Storage::written();
}

std::vector<std::pair<std::string, std::string>> Preferences::all() const {
    ++g_reads;
    std::lock_guard lock(impl_->m);
    std::vector<std::pair<std::string, std::string>> out;
    // The kind is lost here: the text "7" and the integer 7 both come out as "7".
    for (const auto& [key, v] : impl_->values) out.emplace_back(key, v.kind == 'i' ? std::to_string(v.number) : v.text);
    return out;
}

std::optional<std::string> Preferences::notSavedReason() const {
    std::lock_guard lock(impl_->m);
    return impl_->notSaved;
}

bool Preferences::damaged() const {
    std::lock_guard lock(impl_->m);
    return impl_->damaged;
}

bool Preferences::readFailed() const {
    std::lock_guard lock(impl_->m);
    return impl_->readFailed;
}

namespace {
// A local static is built on first use, so a call from another static initialiser finds it ready.
std::unique_ptr<Preferences>& sharedSlot() {
    static std::unique_ptr<Preferences> p;
    return p;
}
}  // namespace

Preferences& Preferences::shared() {
    auto& p = sharedSlot();
    if (!p) {
        p = std::make_unique<Preferences>(":memory:");
        ++g_revision;
    }
    return *p;
}

void Preferences::setShared(std::unique_ptr<Preferences> p) {
    // The previous store is destroyed here, so a reference taken from shared() earlier must not be
    // used after this.
    sharedSlot() = std::move(p);
    ++g_revision;
}

}  // namespace eng
