#include "engine/platform/Preferences.h"
#include <sqlite3.h>
#include <chrono>
#include <filesystem>
#include "engine/core/Log.h"

namespace eng {

// One table; `kind` says whether `value` holds text ('s') or a 32-bit integer ('i').
struct Preferences::Impl {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* remove = nullptr;

    bool open(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                            nullptr) != SQLITE_OK)
            return false;
        sqlite3_busy_timeout(db, 2000);
        const char* setup =
            "PRAGMA journal_mode=WAL;"
            "PRAGMA synchronous=NORMAL;"
            "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value) WITHOUT ROWID;";
        if (sqlite3_exec(db, setup, nullptr, nullptr, nullptr) != SQLITE_OK) return false;
        // A quick read proves the file is a usable database, not just a header.
        if (sqlite3_exec(db, "SELECT count(*) FROM prefs;", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
        return sqlite3_prepare_v2(db, "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                                      "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value;",
                                  -1, &upsert, nullptr) == SQLITE_OK &&
               sqlite3_prepare_v2(db, "SELECT kind, value FROM prefs WHERE key = ?1;", -1, &select, nullptr) ==
                   SQLITE_OK &&
               sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1;", -1, &remove, nullptr) == SQLITE_OK;
    }
    void close() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(select);
        sqlite3_finalize(remove);
        upsert = select = remove = nullptr;
        if (db) sqlite3_close(db);
        db = nullptr;
    }
};

namespace {
void moveAside(const std::string& path) {
    namespace fs = std::filesystem;
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    std::string aside = path + ".corrupt-" + std::to_string(stamp);
    std::error_code ec;
    fs::rename(path, aside, ec);
    for (const char* suffix : {"-wal", "-shm"}) fs::rename(path + suffix, aside + suffix, ec);
    Log::error("Preferences store " + path + " was unreadable; kept it as " + aside + " and started a new one");
}
}  // namespace

Preferences::Preferences(const std::string& path) : impl_(std::make_unique<Impl>()), path_(path) {
    if (path != ":memory:") {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    }
    if (!impl_->open(path)) {
        impl_->close();
        if (path != ":memory:") moveAside(path);
        if (!impl_->open(path)) {
            impl_->close();
            Log::error("Preferences store " + path + " cannot be opened; using a store in memory");
            impl_->open(":memory:");
        }
    }
}

Preferences::~Preferences() { impl_->close(); }

namespace {
bool stepDone(sqlite3* db, sqlite3_stmt* st, const char* what) {
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc != SQLITE_DONE) {
        Log::error(std::string("Preferences ") + what + " failed: " + sqlite3_errmsg(db));
        return false;
    }
    return true;
}
}  // namespace

void Preferences::setString(const std::string& key, const std::string& value) {
    sqlite3_bind_text(impl_->upsert, 1, key.c_str(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(impl_->upsert, 2, "s", 1, SQLITE_STATIC);
    sqlite3_bind_text(impl_->upsert, 3, value.c_str(), int(value.size()), SQLITE_TRANSIENT);
    stepDone(impl_->db, impl_->upsert, "write");
}

void Preferences::setInt(const std::string& key, std::int32_t value) {
    sqlite3_bind_text(impl_->upsert, 1, key.c_str(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(impl_->upsert, 2, "i", 1, SQLITE_STATIC);
    sqlite3_bind_int(impl_->upsert, 3, value);
    stepDone(impl_->db, impl_->upsert, "write");
}

std::string Preferences::getString(const std::string& key, const std::string& def) const {
    auto* st = impl_->select;
    sqlite3_bind_text(st, 1, key.c_str(), int(key.size()), SQLITE_TRANSIENT);
    std::string out = def;
    if (sqlite3_step(st) == SQLITE_ROW) {
        auto kind = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (kind && kind[0] == 's') {
            auto* txt = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            out.assign(txt ? txt : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 1)));
        }
    }
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return out;
}

std::int32_t Preferences::getInt(const std::string& key, std::int32_t def) const {
    auto* st = impl_->select;
    sqlite3_bind_text(st, 1, key.c_str(), int(key.size()), SQLITE_TRANSIENT);
    std::int32_t out = def;
    if (sqlite3_step(st) == SQLITE_ROW) {
        auto kind = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (kind && kind[0] == 'i') out = sqlite3_column_int(st, 1);
    }
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return out;
}

bool Preferences::hasKey(const std::string& key) const {
    auto* st = impl_->select;
    sqlite3_bind_text(st, 1, key.c_str(), int(key.size()), SQLITE_TRANSIENT);
    bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return found;
}

void Preferences::deleteKey(const std::string& key) {
    sqlite3_bind_text(impl_->remove, 1, key.c_str(), int(key.size()), SQLITE_TRANSIENT);
    stepDone(impl_->db, impl_->remove, "delete");
}

void Preferences::deleteAll() {
    if (sqlite3_exec(impl_->db, "DELETE FROM prefs;", nullptr, nullptr, nullptr) != SQLITE_OK)
        Log::error(std::string("Preferences delete all failed: ") + sqlite3_errmsg(impl_->db));
}

std::vector<std::pair<std::string, std::string>> Preferences::all() const {
    std::vector<std::pair<std::string, std::string>> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(impl_->db, "SELECT key, kind, value FROM prefs ORDER BY key;", -1, &st, nullptr) !=
        SQLITE_OK)
        return out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        std::string value;
        if (kind && kind[0] == 'i') {
            value = std::to_string(sqlite3_column_int(st, 2));
        } else if (auto* v = reinterpret_cast<const char*>(sqlite3_column_text(st, 2))) {
            value.assign(v, static_cast<std::size_t>(sqlite3_column_bytes(st, 2)));
        }
        out.emplace_back(k ? k : "", std::move(value));
    }
    sqlite3_finalize(st);
    return out;
}

namespace {
std::unique_ptr<Preferences>& sharedSlot() {
    static std::unique_ptr<Preferences> p;
    return p;
}
}  // namespace

Preferences& Preferences::shared() {
    auto& p = sharedSlot();
    if (!p) p = std::make_unique<Preferences>(":memory:");
    return *p;
}

void Preferences::setShared(std::unique_ptr<Preferences> p) { sharedSlot() = std::move(p); }

}  // namespace eng
