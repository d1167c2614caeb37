// SQLite preferences: typed values, durability across SIGKILL, only a damaged store set
// aside (under a name of its own), damage met while running, the run count raised at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <set>
#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Checks that the preference store keeps its values through kills, damage, a full disk and several
// processes writing at once. Each test works on prefs.db in a directory of its own, named after
// the process and the test, which is emptied before and removed after. Failures are staged from
// outside, by overwriting the file, by limiting its size or by killing a forked child, and the
// result is then read through a new Preferences or straight from the bytes and SQLite's own
// integrity check. Forked children leave through _exit() or a signal, so they never run on into
// the test runner.
struct PreferencesTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tl-prefs-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string db() const { return (dir / "prefs.db").string(); }
};

TEST_F(PreferencesTest, TypedValuesDefaultsAndDeletion) {
    Preferences p(db());
    EXPECT_EQ(p.getInt("Score", -1), -1);
    EXPECT_EQ(p.getString("gbconfig"), "");
    p.setInt("Score", 30);
    p.setInt("Score", 40);  // replaces
    p.setString("gbconfig", "{\"channel\":\"desktop\"}");
    p.setInt("7", 1);
    EXPECT_EQ(p.getInt("Score"), 40);
    EXPECT_EQ(p.getString("gbconfig"), "{\"channel\":\"desktop\"}");
    // A key holds one type: reading it as the other gives the default.
    EXPECT_EQ(p.getInt("gbconfig", -1), -1);
    EXPECT_EQ(p.getString("Score", "none"), "none");
    EXPECT_TRUE(p.hasKey("7"));
    p.deleteKey("7");
    EXPECT_FALSE(p.hasKey("7"));
    auto all = p.all();
    ASSERT_EQ(all.size(), 2u);
    // all() hands numbers out as text, so the int 40 appears as "40".
    EXPECT_EQ(all[0], (std::pair<std::string, std::string>{"Score", "40"}));
    p.deleteAll();
    EXPECT_TRUE(p.all().empty());
}

TEST_F(PreferencesTest, WriteSurvivesSigkillRightAfterIt) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        Preferences p(db());
        for (int i = 0; i < 50; ++i) p.setInt("k" + std::to_string(i), i);
        p.setString("last", "written");
        // Whatever is found afterwards must have reached the file during the set calls themselves,
        // since nothing gets a chance to flush later.
        raise(SIGKILL);  // no destructor, no close, no checkpoint
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Confirms that the child died from the signal; a normal exit would not show what this test is
    // about.
    ASSERT_TRUE(WIFSIGNALED(status));
    Preferences p(db());
    EXPECT_EQ(p.getString("last"), "written");
    EXPECT_EQ(p.getInt("k49", -1), 49);
    // The 50 numbered keys plus "last".
    EXPECT_EQ(p.all().size(), 51u);
}

TEST_F(PreferencesTest, CorruptStoreIsSetAsideAndANewOneStarted) {
    {
        std::ofstream f(db(), std::ios::binary);
        f << "this is not a database, just some bytes that happen to be here ............";
    }
    LogCapture log;
    Preferences p(db());
    EXPECT_TRUE(log.contains(LogChannel::Error, "is damaged"));
    p.setInt("Score", 10);
    EXPECT_EQ(p.getInt("Score"), 10);
    int aside = 0;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find("prefs.db.corrupt-") == 0) {
            ++aside;
            std::ifstream in(e.path());
            std::string content((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(content.rfind("this is not a database", 0), 0u);  // kept as it was
        }
    EXPECT_EQ(aside, 1);
}

// Reads the file without SQLite, so looking at it cannot change it. A file that cannot be opened
// gives an empty string.
std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Opens a read-only connection of its own and returns "ok" for a sound file, otherwise SQLite's
// first finding or error text.
std::string integrityOf(const std::string& path) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check;", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        else
            result = sqlite3_errmsg(db);
        // The column text belongs to the statement, so it has to be copied into `result` before
        // this call.
        sqlite3_finalize(st);
    }
    // Also reached when opening failed, because SQLite usually hands back a handle even then and
    // it must be closed.
    sqlite3_close(db);
    return result;
}

std::vector<fs::path> asideCopies(const fs::path& dir) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        // A store may be set aside together with its -wal file; leaving those out makes the result
        // one entry per damaged store.
        if (name.rfind("prefs.db.corrupt-", 0) == 0 && !name.ends_with("-wal")) out.push_back(e.path());
    }
    return out;
}

/// A store with the progress of levels 1 to 9 and a best score of 150, closed cleanly.
void writeProgress(const std::string& path) {
    // Destroyed at the end of the function, which closes the store, so callers can take the bytes
    // of the main file as its whole content.
    Preferences p(path);
    for (int level = 1; level <= 9; ++level) p.setInt(std::to_string(level), 1);
    p.setInt("BestScore", 150);
    p.setInt("Score", 0);
    p.setInt("appruncount", 4);
}

TEST_F(PreferencesTest, OnlyWhatSqliteCallsDamagedIsSetAsideEachUnderANameOfItsOwn) {
    writeProgress(db());
    const std::string healthy = bytesOf(db());
    // The cases below are cut to this size: two pages of 4096 bytes. 5000 ends inside the second
    // page, and 100 bytes of header plus 8092 of noise make 8192 again.
    ASSERT_EQ(healthy.size(), 8192u);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut to 5000 of its 8192 bytes", healthy.substr(0, 5000)},
        {"not a database", std::string(3000, 'x')},
        {"header of a database, pages of noise", healthy.substr(0, 100) + std::string(8092, '\x5a')},
    };
    // All within the same second, as two quick starts would be: no copy overwrites another.
    std::set<std::string> keptBytes;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::ofstream f(db(), std::ios::binary | std::ios::trunc);
            f << c.bytes;
        }
        LogCapture log;
        Preferences p(db());
        EXPECT_TRUE(log.contains(LogChannel::Error, "is damaged")) << c.what;
        EXPECT_TRUE(log.contains("and started a new one"));
        EXPECT_TRUE(p.all().empty());
        EXPECT_FALSE(p.notSavedReason());
        p.setInt("BestScore", 10);
        EXPECT_EQ(integrityOf(db()), "ok");
        keptBytes.insert(c.bytes);
    }
    std::set<std::string> aside;
    for (auto& copy : asideCopies(dir)) aside.insert(bytesOf(copy));
    // The three contents differ, so a copy that had overwritten another would leave this set one
    // short.
    EXPECT_EQ(aside, keptBytes);
}

TEST_F(PreferencesTest, DamageMetWhileRunningKeepsTheRunsValuesInANewStore) {
    Preferences p(db());
    for (int level = 1; level <= 9; ++level) p.setInt(std::to_string(level), 1);
    p.setString("gbconfig", std::string(5000, 'g'));  // a second page
    p.setInt("BestScore", 150);
    {
        // Another hand writes noise over every page after the header: the table pages.
        sqlite3* db2 = nullptr;
        ASSERT_EQ(sqlite3_open(db().c_str(), &db2), SQLITE_OK);
        // Moves the pages from the -wal file into the main file and empties the former. Otherwise
        // SQLite could go on reading sound pages from the -wal file and never meet the noise.
        ASSERT_EQ(sqlite3_exec(db2, "PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db2);
        std::fstream f(db(), std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(4096);
        // Fills from the second page to the end of the file, and at least one full page. The first
        // page keeps its header, so the file still looks like a database.
        const std::string noise(std::max<std::size_t>(fs::file_size(db()), 8192) - 4096, '\x5a');
        f.write(noise.data(), static_cast<std::streamsize>(noise.size()));
    }
    LogCapture log;
    p.setInt("BestScore", 160);
    p.setInt("10", 1);
    EXPECT_TRUE(log.contains(LogChannel::Error, "is damaged"));
    EXPECT_EQ(asideCopies(dir).size(), 1u);
    EXPECT_FALSE(p.notSavedReason());
    Preferences reopened(db());
    EXPECT_EQ(reopened.getInt("BestScore"), 160);
    // Level 9 and gbconfig were written before the damage and not again after it, so they can be
    // in the new store only because the running object still held them.
    EXPECT_EQ(reopened.getInt("9"), 1);
    EXPECT_EQ(reopened.getInt("10"), 1);
    EXPECT_EQ(reopened.getString("gbconfig").size(), 5000u);
    EXPECT_EQ(integrityOf(db()), "ok");
}

TEST_F(PreferencesTest, WritesThatFailWhileRunningAreKeptAndSavedWhenThereIsRoom) {
    writeProgress(db());
    // A child takes the size limit and the ignored signal, so neither affects the test runner or
    // the tests that follow.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The disk fills up: no file may grow past what it holds now.
        signal(SIGXFSZ, SIG_IGN);
        Preferences p(db());
        p.setInt("BestScore", 150);  // the -wal file now exists
        // The limit applies to each file separately. Taking the larger of the two sizes means
        // neither file can grow beyond it, and the 64 KiB value below cannot fit.
        const auto limit = static_cast<rlim_t>(std::max(fs::file_size(db()), fs::file_size(db() + "-wal")));
        // Only the soft limit is lowered. With the hard limit left unlimited, the child may raise
        // it again later without special rights.
        rlimit r{limit, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &r);
        LogCapture log;
        p.setString("gbconfig", std::string(64 * 1024, 'g'));
        p.setInt("10", 1);
        // The child's own test failures would not reach the parent, so each check sets one bit and
        // the exit status carries them. Status 6, for example, means the checks for 2 and 4
        // failed; all five together give 31, which fits in the 8 bits of a status.
        int fault = 0;
        if (!p.notSavedReason()) fault |= 1;
        if (log.count("Progress cannot be saved") != 1) fault |= 2;  // once, not once a write
        if (p.getInt("10") != 1 || p.getString("gbconfig").size() != 64 * 1024) fault |= 4;
        if (!asideCopies(dir).empty()) fault |= 8;
        r.rlim_cur = RLIM_INFINITY;
        setrlimit(RLIMIT_FSIZE, &r);
        // Raising the limit alone saves nothing; it is the next write that tries again and brings
        // along the values that failed before.
        p.setInt("BestScore", 170);  // room again: this write takes the others with it
        if (p.notSavedReason() || !log.contains("is saved again")) fault |= 16;
        _exit(fault);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "fault bits " << WEXITSTATUS(status);
    Preferences p(db());
    EXPECT_EQ(p.getInt("BestScore"), 170);
    EXPECT_EQ(p.getInt("10"), 1);
    EXPECT_EQ(p.getInt("9"), 1);
    EXPECT_EQ(p.getString("gbconfig").size(), 64u * 1024u);
    EXPECT_EQ(integrityOf(db()), "ok");
}

TEST_F(PreferencesTest, RaiseCountsFromZeroInOneStepAcrossProcesses) {
    {
        // This store is closed at the end of its block, before the forks below: an SQLite
        // connection must not be carried into a child process.
        Preferences p(db());
        EXPECT_EQ(p.raiseInt("appruncount", 1), 1);  // absent counts as 0
        p.setInt("appruncount", -7);
        EXPECT_EQ(p.raiseInt("appruncount", 1), 1);  // negative counts as 0
        p.setString("text", "x");
        // A text value under the key also counts as 0 and is replaced by the number.
        EXPECT_EQ(p.raiseInt("text", 2), 2);
    }
    // Children raising at once through their own handles on one file: no raise is lost.
    constexpr int kChildren = 8, kRaises = 25;
    std::vector<pid_t> pids;
    for (int i = 0; i < kChildren; ++i) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Preferences p(db());
            for (int r = 0; r < kRaises; ++r) p.raiseInt("appruncount", 1);
            _exit(0);
        }
        pids.push_back(pid);
    }
    for (pid_t pid : pids) waitpid(pid, nullptr, 0);
    Preferences p(db());
    // The count stood at 1 before the forks, so 8 children with 25 raises each bring it to 201. A
    // read and a write done as separate steps would let two children store the same number and end
    // lower.
    EXPECT_EQ(p.getInt("appruncount"), 1 + kChildren * kRaises);
}

TEST_F(PreferencesTest, ReadOnlyAccessChangesNothing) {
    writeProgress(db());
    for (const std::string& bytes : {bytesOf(db()), std::string(3000, 'x')}) {
        {
            std::ofstream f(db(), std::ios::binary | std::ios::trunc);
            f << bytes;
        }
        LogCapture log;
        Preferences p(db(), Preferences::Access::ReadOnly);
        // The two contents are told apart by length: the sound store has 8192 bytes, the junk
        // 3000.
        const bool healthy = bytes.size() == 8192;
        EXPECT_EQ(p.getInt("BestScore", -1), healthy ? 150 : -1);
        EXPECT_EQ(p.damaged(), !healthy);
        EXPECT_EQ(log.contains(LogChannel::Error, "is damaged"), !healthy);
        EXPECT_EQ(bytesOf(db()), bytes);
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        // Checked while p is still open: reading must not create a -wal or -shm file, nor set a
        // damaged store aside, even though the damage is reported.
        EXPECT_EQ(names, std::vector<std::string>{"prefs.db"});
    }
    Preferences missing((dir / "none.db").string(), Preferences::Access::ReadOnly);
    EXPECT_TRUE(missing.all().empty());
    EXPECT_FALSE(fs::exists(dir / "none.db"));
}

TEST_F(PreferencesTest, AStoreLeftBeforeItsTableWasMadeReadsAsEmpty) {
    // A first start killed between making the file and making the table: 0 bytes, or only
    // the header that switching to WAL writes.
    struct Case {
        const char* what;
        const char* sql;
    } cases[] = {{"0 bytes", nullptr}, {"a WAL header only", "PRAGMA journal_mode=WAL;"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(db());
        // Creates the file with 0 bytes. The first case leaves it like that, while the second lets
        // SQLite write its header but no table.
        std::ofstream(db()).close();
        if (c.sql) {
            sqlite3* raw = nullptr;
            ASSERT_EQ(sqlite3_open(db().c_str(), &raw), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(raw, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(raw);
        }
        Preferences p(db(), Preferences::Access::ReadOnly);
        EXPECT_TRUE(p.all().empty());
        // A table that does not exist yet counts as an empty store, neither as a failed read nor
        // as damage.
        EXPECT_FALSE(p.readFailed());
        EXPECT_FALSE(p.damaged());
    }
}

}  // namespace
