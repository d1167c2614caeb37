// The real game, playing and saving (the bot through levels 1-100, headless), killed with
// SIGKILL at random instants. After each kill: the store passes SQLite's integrity check,
// the game itself opens it (--print-prefs) and sets nothing aside, no won level is lost
// and the best score never goes back; the next start is not refused. A series of runs
// goes on in one data folder, each run from the first level not yet won, until all are
// won; then a new series begins in a new folder.
//
// TIMBERLINE_KILLS sets the number of kills (36 by default; scripts/soak asks for
// hundreds), TIMBERLINE_KILL_SEED the seed of the instants (printed on failure).
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kGame = TIMBERLINE_BINARY_DIR "/timberline";

int envNumber(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

struct RunResult {
    bool killed = false;  ///< still running at the instant, so it was killed
    int exitCode = -1;    ///< when it ended by itself
    double seconds = 0;
};

/// Starts `args` with output to `log` and kills it `killAfter` from now unless it ended.
RunResult runAndKill(const std::vector<std::string>& args, const fs::path& log, std::chrono::microseconds killAfter) {
    const auto start = Clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        FILE* out = std::freopen(log.c_str(), "w", stdout);
        if (!out || ::dup2(::fileno(stdout), 2) < 0) ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    RunResult r;
    if (pid < 0) return r;
    int status = 0;
    while (true) {
        if (::waitpid(pid, &status, WNOHANG) == pid) break;
        if (Clock::now() - start >= killAfter) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            r.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return r;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// SQLite's own verdict on the file as the next opener finds it: "ok" or its first complaint.
/// A kill can leave a -wal whose index must be rebuilt, which a read-only connection may not
/// do ("attempt to write a readonly database"), so a copy of the files is opened read-write.
std::string integrityCheck(const fs::path& db) {
    const fs::path copy = db.parent_path().parent_path() / "checked" / db.filename();
    fs::remove_all(copy.parent_path());
    fs::create_directories(copy.parent_path());
    for (const char* suffix : {"", "-wal", "-shm"})
        if (fs::exists(db.string() + suffix)) fs::copy_file(db.string() + suffix, copy.string() + suffix);
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(copy.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::string e = h ? sqlite3_errmsg(h) : "cannot open";
        sqlite3_close(h);
        return "open: " + e;
    }
    std::string verdict = "no answer";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, "PRAGMA integrity_check;", -1, &st, nullptr) == SQLITE_OK) {
        if (sqlite3_step(st) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        else
            verdict = sqlite3_errmsg(h);
    } else {
        verdict = sqlite3_errmsg(h);
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    return verdict;
}

/// What the game says it has stored: every key and value `--print-prefs` prints.
struct Stored {
    int exitCode = -1;
    std::string output;
    std::map<std::string, std::string> values;
    [[nodiscard]] std::set<int> won() const {
        std::set<int> out;
        for (int level = 1; level <= 100; ++level) {
            auto it = values.find(std::to_string(level));
            if (it != values.end() && it->second == "1") out.insert(level);
        }
        return out;
    }
    [[nodiscard]] long bestScore() const {
        auto it = values.find("BestScore");
        return it == values.end() ? 0 : std::stol(it->second);
    }
};

Stored printPrefs(const fs::path& data, const fs::path& log) {
    Stored s;
    RunResult r = runAndKill({kGame, "--print-prefs", "--data-dir", data.string()}, log, std::chrono::seconds(60));
    s.exitCode = r.exitCode;
    s.output = slurp(log);
    std::istringstream lines(s.output);
    for (std::string line; std::getline(lines, line);) {
        auto tab = line.find('\t');
        if (tab != std::string::npos) s.values[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return s;
}

std::vector<std::string> setAside(const fs::path& data) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(data, ec))
        if (e.path().filename().string().find("corrupt") != std::string::npos) out.push_back(e.path().string());
    return out;
}

TEST(KillWhileSavingTest, NoKillDamagesTheStoreOrTakesProgressBack) {
    ASSERT_TRUE(fs::exists(kGame)) << kGame;
    const int kills = envNumber("TIMBERLINE_KILLS", 36);
    const auto seed = static_cast<unsigned>(envNumber("TIMBERLINE_KILL_SEED", 20261224));
    std::mt19937 rng(seed);

    char pattern[] = "/tmp/timberline-kill-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path root = pattern;

    // Instants spread over the time a whole run takes on this machine and build (a start
    // then levels 1-100: about 0.9 s in the release build), measured by one run left alone.
    const RunResult whole =
        runAndKill({kGame, "--headless", "--autoplay", "--levels", "1-100", "--data-dir", (root / "whole").string()},
                   root / "whole.txt", std::chrono::seconds(300));
    ASSERT_EQ(whole.exitCode, 0) << slurp(root / "whole.txt");
    std::uniform_int_distribution<long> instant(0, static_cast<long>(whole.seconds * 1e6));  // microseconds

    int killed = 0, runs = 0, series = 0, endedByThemselves = 0, killedAfterSaving = 0;
    fs::path data;
    std::set<int> won;
    long best = 0;
    auto newSeries = [&] {
        data = root / ("series-" + std::to_string(++series));
        won.clear();
        best = 0;
    };
    newSeries();
    while (killed < kills) {
        ASSERT_LT(runs, kills * 20) << "the runs end before they can be killed";
        const int from = won.empty() ? 1 : (*won.rbegin() < 100 ? *won.rbegin() + 1 : 1);
        const std::string where = "run " + std::to_string(++runs) + " (seed " + std::to_string(seed) + ", series " +
                                  std::to_string(series) + ", levels " + std::to_string(from) + "-100)";
        const fs::path log = root / ("run-" + std::to_string(runs) + ".txt");
        const RunResult r = runAndKill({kGame, "--headless", "--autoplay", "--levels", std::to_string(from) + "-100",
                                        "--seed", std::to_string(runs), "--data-dir", data.string()},
                                       log, std::chrono::microseconds(instant(rng)));
        if (r.killed)
            ++killed;
        else {
            ++endedByThemselves;
            ASSERT_EQ(r.exitCode, 0) << where << " ended with " << r.exitCode << ":\n" << slurp(log);
        }
        if (!fs::exists(data / "prefs.db")) {
            ASSERT_TRUE(won.empty() && best == 0) << where << ": the store is gone";
            continue;  // killed before the store was made
        }
        ASSERT_EQ(integrityCheck(data / "prefs.db"), "ok") << where;
        const Stored now = printPrefs(data, root / "print-prefs.txt");
        ASSERT_EQ(now.exitCode, 0) << where << ": --print-prefs:\n" << now.output;
        ASSERT_EQ(setAside(data), std::vector<std::string>{}) << where;
        const std::set<int> wonNow = now.won();
        for (int level : won) ASSERT_TRUE(wonNow.count(level)) << where << ": level " << level << " is no longer won";
        ASSERT_GE(now.bestScore(), best) << where << ": the best score went back";
        if (r.killed && wonNow.size() > won.size()) ++killedAfterSaving;
        won = wonNow;
        best = now.bestScore();
        if (won.size() == 100) newSeries();
    }
    std::printf(
        "%d kills in %d runs (%d ended by themselves, %d series); %d kills came after the run had "
        "saved a won level; a whole run takes %.2f s\n",
        killed, runs, endedByThemselves, series, killedAfterSaving, whole.seconds);
    // Most kills must hit a game that is saving, not one still starting.
    EXPECT_GE(killedAfterSaving * 3, killed) << "seed " << seed;
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace
