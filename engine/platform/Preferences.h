#pragma once
// Persistent key-value store of text and 32-bit integer values, one SQLite file
// (`prefs.db` in the data folder, WAL journal). A value written is committed when the call
// returns, so a killed process loses nothing. Every value is also held in memory, so a
// store that cannot be written (a full disk, a read-only folder) still shows its progress
// and keeps the run's writes; only a store SQLite calls damaged is moved aside (renamed
// under a new name, kept) and a new one started.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class Preferences {
public:
    enum class Access {
        ReadWrite,  ///< creates the store when missing; the normal run
        ReadOnly,   ///< reads what is stored, creates and changes nothing (--print-prefs)
        /// Reads what is stored and keeps the run's writes in memory only, said as for a store
        /// that cannot be written (a run in a folder it cannot write, which holds no lock)
        Unsaved,
    };
    /// Opens (or creates) the store at `path`; ":memory:" gives a store that is never saved.
    explicit Preferences(const std::string& path, Access access = Access::ReadWrite);
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    void setString(const std::string& key, const std::string& value);
    void setInt(const std::string& key, std::int32_t value);
    /// Adds `delta` to the integer under `key` in one statement, counting an absent,
    /// negative or text value as 0; returns the new value.
    std::int32_t raiseInt(const std::string& key, std::int32_t delta);
    /// The text under `key`; `def` when absent or stored as an integer.
    [[nodiscard]] std::string getString(const std::string& key, const std::string& def = "") const;
    /// The integer under `key`; `def` when absent or stored as text.
    [[nodiscard]] std::int32_t getInt(const std::string& key, std::int32_t def = 0) const;
    [[nodiscard]] bool hasKey(const std::string& key) const;
    void deleteKey(const std::string& key);
    void deleteAll();
    /// Every key with its value as text, sorted by key.
    [[nodiscard]] std::vector<std::pair<std::string, std::string>> all() const;
    const std::string& path() const { return path_; }

    /// Why the run's writes are kept in memory only (a ReadWrite store that cannot be
    /// written); none while they are saved.
    [[nodiscard]] std::optional<std::string> notSavedReason() const;
    /// True when SQLite called the store damaged and it was not replaced by a new one
    /// (always so for a damaged ReadOnly store).
    [[nodiscard]] bool damaged() const;
    /// True when a store opened to read only (ReadOnly, Unsaved) is there but could not be
    /// read: a link, no permission, damage.
    [[nodiscard]] bool readFailed() const;

    /// The store of this process (set by the app or a test fixture); an in-memory store
    /// is made on first use when none was set.
    static Preferences& shared();
    static void setShared(std::unique_ptr<Preferences> p);

    /// A number that changes with every write to any store of this process and when the
    /// shared store is replaced: whoever shows stored values reads them again only then.
    [[nodiscard]] static std::uint64_t revision();
    /// Reads made from any store of this process so far (benchmarks and tests count them).
    [[nodiscard]] static std::uint64_t reads();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
};

}  // namespace eng
