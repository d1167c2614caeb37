// difficulty: plays every level many times as simulated people of three skills (and once as
// the perfect autoplay bot), headless, on every core, and writes the win rates as a CSV
// file and a chart. Every trial has a seed of its own, drawn from --seed, the profile, the
// level and the trial's number, so the files come out the same whatever the number of
// worker processes.
//
//   difficulty [--trials N] [--profile novice|casual|expert|all] [--levels A-B] [--seed S]
//              [--jobs J] [--out DIR] [--assets DIR] [--check] [--write-stars]
//              [--reaction S] [--aim-spread F] [--timing-spread S] [--early P]
//
// --write-stars also picks each level's three-star time from the casual and the expert
// player's wins and writes it to the assets' levels/stars.txt (the stars in the CSV are then
// counted by the new times).
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include "content/Autoplay.h"
#include "content/LevelFile.h"
#include "content/LevelManifest.h"
#include "content/LevelStarTable.h"
#include "content/Scenes.h"
#include "content/SimulatedPlayer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Preferences.h"
#include "screens/LevelStars.h"

// Turns the options into a flat list of jobs, forks workers that each play a fixed slice of it,
// and reads their results back over pipes into a vector indexed like the job list. The parent then
// folds those outcomes into one row per level, counts stars and writes the CSV, from which gnuplot
// draws the chart. Star times must be settled before the stars are counted, and the stars counted
// before the CSV and the rule checks. After the fork a worker shares nothing with the parent but
// its pipe, so whatever a job needs must be in the options and the job list by then.
extern char** environ;

using content::PlayerProfile;

namespace {

// Filled by parse(); main still replaces `to` when it is 0 and checks it against the level count
// before the rest of the program reads it.
struct Options {
    int trials = 200;
    // A job's profile is an index into this list, and the CSV's columns follow its order.
    // curveProblems also takes each profile to be at least as strong as the one before it.
    std::vector<PlayerProfile> profiles = PlayerProfile::all();
    int from = 1, to = 0;  ///< to 0: the last level
    std::uint64_t seed = 1;
    // hardware_concurrency() may return 0 when the count is unknown, so at least one worker is
    // asked for.
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::string out = std::string(TIMBERLINE_SOURCE_DIR) + "/docs";
    std::string assets = std::string(TIMBERLINE_SOURCE_DIR) + "/assets";
    bool check = false;
    bool writeStars = false;
};

const char* kUsage =
    "usage: difficulty [--trials N] [--profile novice|casual|expert|all] [--levels A-B] [--seed S]\n"
    "                  [--jobs J] [--out DIR] [--assets DIR] [--check] [--write-stars]\n"
    "                  [--reaction S] [--aim-spread F] [--timing-spread S] [--early P]\n";

// Accepts only text that is a number to its last character: "12" passes, while "", "12x", " 12"
// and values out of T's range fail. "12x" still leaves 12 in `out`, so a caller must not go on
// with `out` after false.
template <class T>
bool number(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

// Prints the reason itself and returns nullopt on the first argument it cannot use. Profile
// overrides are collected on the way and applied last, so their place on the command line does not
// matter.
std::optional<Options> parse(int argc, char** argv) {
    Options o;
    std::vector<std::pair<std::string, double>> overrides;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument and moves `i` past it; nullopt when the flag is the last word.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        // The conditions below do the parsing themselves, which is why some branches are empty:
        // number() has already stored the value. A bad value such as "--trials 0" makes its
        // condition false and falls through to the usage text. value() runs only once the flag's
        // name has matched, so one argument is not consumed twice.
        std::optional<std::string> v;
        if (a == "--check") {
            o.check = true;
        } else if (a == "--write-stars") {
            o.writeStars = true;
        } else if (a == "--trials" && (v = value()) && number(*v, o.trials) && o.trials > 0) {
        } else if (a == "--seed" && (v = value()) && number(*v, o.seed)) {
        } else if (a == "--jobs" && (v = value()) && number(*v, o.jobs) && o.jobs > 0) {
        } else if (a == "--out" && (v = value()) && !v->empty()) {
            o.out = *v;
        } else if (a == "--assets" && (v = value()) && !v->empty()) {
            o.assets = *v;
        } else if (a == "--profile" && (v = value())) {
            if (*v == "all") {
                o.profiles = PlayerProfile::all();
            } else if (auto p = PlayerProfile::named(*v)) {
                o.profiles = {*p};
            } else {
                std::fprintf(stderr, "difficulty: no profile named %s\n", v->c_str());
                return std::nullopt;
            }
        } else if (a == "--levels" && (v = value())) {
            auto dash = v->find('-');
            // "5-12" gives 5 and 12, and a single level is written "7-7". "7", "7-" and "-7" are
            // refused because a side is missing. The upper limit is checked in main, which knows
            // the level count.
            if (dash == std::string::npos || !number(v->substr(0, dash), o.from) ||
                !number(v->substr(dash + 1), o.to) || o.from < 1 || o.to < 1 || o.from > o.to) {
                std::fprintf(stderr, "difficulty: --levels needs A-B from 1 on\n");
                return std::nullopt;
            }
        } else if ((a == "--reaction" || a == "--aim-spread" || a == "--timing-spread" || a == "--early") &&
                   (v = value())) {
            double d = 0;
            if (!number(*v, d) || d < 0) {
                std::fprintf(stderr, "difficulty: %s needs a number of at least 0\n", a.c_str());
                return std::nullopt;
            }
            // Held back because a later --profile would replace the list these values change.
            overrides.emplace_back(a, d);
        } else {
            std::fputs(kUsage, stderr);
            return std::nullopt;
        }
    }
    // Checked before any trial is played: writeStarTable needs both players' wins, and a long run
    // would otherwise end without a result.
    if (o.writeStars) {
        auto has = [&](const char* name) {
            return std::any_of(o.profiles.begin(), o.profiles.end(),
                               [&](const PlayerProfile& p) { return p.name == name; });
        };
        if (!has("casual") || !has("expert")) {
            std::fprintf(stderr, "difficulty: --write-stars needs the casual and the expert player\n");
            return std::nullopt;
        }
    }
    // An override goes to each chosen profile alike. When a flag is given twice the later value
    // wins, as they are applied in order.
    for (PlayerProfile& p : o.profiles)
        for (auto& [flag, d] : overrides) {
            if (flag == "--reaction") p.reaction = d;
            if (flag == "--aim-spread") p.aimSpread = d;
            if (flag == "--timing-spread") p.timingSpread = d;
            // A chance, so it is capped at 1; negative values were refused while parsing.
            if (flag == "--early") p.earlyChance = std::min(d, 1.0);
        }
    return o;
}

// ---- the trials ----------------------------------------------------------------------------

std::uint64_t mix(std::uint64_t z) {
    // The SplitMix64 step. It maps 64-bit values one to one, so different inputs cannot meet in
    // one output, and neighbouring inputs such as trials 4 and 5 come out far apart.
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Written out here because std::hash may give other values with another standard library, and the
// seeds, and with them the CSV, depend on this one. Changing it changes every seed.
std::uint64_t nameHash(const std::string& s) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

/// One level played once by one player; profile -1 is the perfect bot.
struct Job {
    // Otherwise an index into Options::profiles.
    int profile;
    int level;
    // Counts from 0 for each profile and level; the bot's single round is trial 0.
    int trial;
};

// Crosses the pipe as three 32-bit numbers after the job's index. work() writes the fields in this
// order and runAll() fills them back by position, so a change here must be made in both.
struct Outcome {
    std::int32_t won = 0;
    // Axes used in the round; main subtracts them from the level's budget to get the spare ones.
    std::int32_t axes = 0;
    std::int32_t ms = 0;  ///< the round's clock at the decision, in milliseconds
};

// Uses the profile's name, not its index, so the expert gets the same seeds alone as among all
// three, and raising --trials keeps the earlier trials' seeds. Mixing between the level and the
// trial keeps level 1, trial 2 from sharing a sum with level 2, trial 1.
std::uint64_t seedOf(const Options& o, const Job& j) {
    const std::string who = j.profile < 0 ? "bot" : o.profiles[static_cast<std::size_t>(j.profile)].name;
    return mix(mix(mix(o.seed ^ nameHash(who)) + static_cast<std::uint64_t>(j.level)) +
               static_cast<std::uint64_t>(j.trial));
}

// A simulated player goes through playLevelOnce; the bot plays on a headless engine of its own.
// Both depend on the job's seed, not on which worker runs it.
Outcome play(const Options& o, const Job& j) {
    Outcome r;
    const std::uint64_t seed = seedOf(o, j);
    if (j.profile >= 0) {
        content::TrialResult t = content::playLevelOnce(j.level, o.profiles[static_cast<std::size_t>(j.profile)], seed);
        r.won = t.won;
        r.axes = t.axes;
        // Seconds to whole milliseconds, rounded to the nearest: 12.3456 s becomes 12346.
        r.ms = static_cast<std::int32_t>(std::lround(static_cast<double>(t.clock) * 1000));
        return r;
    }
    // A new engine for each bot round, so no state of it carries over from the job before.
    eng::Engine::Settings settings;
    settings.headless = true;
    settings.seed = seed;
    eng::Engine engine(settings);
    content::installScenes(engine);
    content::AutoplayOptions bot;
    // The same first and last level makes the bot play just this one.
    bot.from = bot.to = j.level;
    auto results = content::runAutoplayHeadless(engine, bot, false);
    // No result counts as a loss with no axes used. `ms` stays 0 for the bot, whose rounds are not
    // given stars.
    if (!results.empty()) {
        r.won = results.front().won;
        r.axes = results.front().axes;
    }
    return r;
}

// Run once in each worker and once in the parent after the workers are done. The in-memory
// preferences keep the trials away from saved ones.
void setUpProcess(const Options& o) {
    eng::Log::setStderrMinimum(eng::LogChannel::Error);
    eng::Paths::setAssetsDir(o.assets);
    eng::Preferences::setShared(std::make_unique<eng::Preferences>(":memory:"));
}

/// Worker `k` of `n` plays jobs k, k + n, k + 2n, ... and writes (index, outcome) records.
[[noreturn]] void work(const Options& o, const std::vector<Job>& jobs, int k, int n, int fd) {
    // Every n-th job rather than one block spreads the levels over the workers: with n = 4, worker
    // 1 plays jobs 1, 5, 9 and so on, so one slow level does not fall to a single worker.
    setUpProcess(o);
    for (std::size_t i = static_cast<std::size_t>(k); i < jobs.size(); i += static_cast<std::size_t>(n)) {
        Outcome r = play(o, jobs[i]);
        // The job's index travels with the outcome, so the parent can store records in whatever
        // order they arrive.
        std::int32_t rec[4] = {static_cast<std::int32_t>(i), r.won, r.axes, r.ms};
        const char* p = reinterpret_cast<const char*>(rec);
        // write() may take only part of the record; the loop sends the rest, or the parent would
        // split the stream at the wrong bytes.
        for (std::size_t left = sizeof rec; left > 0;) {
            ssize_t w = ::write(fd, p, left);
            // The parent sees the exit code in waitpid, and runAll returns false.
            if (w <= 0) _exit(3);
            p += w;
            left -= static_cast<std::size_t>(w);
        }
    }
    ::close(fd);
    // _exit, not exit: the child must not run the exit handlers or flush the stdio buffers it
    // inherited from the parent.
    _exit(0);
}

/// Plays every job on `o.jobs` worker processes; false when a worker failed.
bool runAll(const Options& o, const std::vector<Job>& jobs, std::vector<Outcome>& out) {
    // No more workers than jobs, and at least one even for an empty list, which keeps the step in
    // work() above 0.
    const int n = std::max(1, std::min<int>(o.jobs, static_cast<int>(jobs.size())));
    out.assign(jobs.size(), {});
    std::vector<pollfd> fds;
    std::vector<pid_t> pids;
    // Bytes of a record that has arrived only in part, kept per worker because the pipes are read
    // in turns.
    std::vector<std::vector<char>> pending(static_cast<std::size_t>(n));
    // Empties the stdio buffers before forking, so that no child holds a copy of output still
    // waiting to be written.
    std::fflush(nullptr);
    for (int k = 0; k < n; ++k) {
        int pipefd[2];
        if (::pipe(pipefd) != 0) return false;
        pid_t pid = ::fork();
        if (pid < 0) return false;
        if (pid == 0) {
            ::close(pipefd[0]);
            // These are the read ends of the earlier workers' pipes, inherited by the fork. Left
            // open, they would keep those pipes writable after the parent is gone, and a worker
            // would not notice.
            for (const pollfd& f : fds) ::close(f.fd);
            work(o, jobs, k, n, pipefd[1]);
        }
        ::close(pipefd[1]);
        // The parent's copy of the write end has to be closed by now: while one is open, read()
        // does not report the end of the worker's data. It also keeps the next child from
        // inheriting it.
        fds.push_back({pipefd[0], POLLIN, 0});
        pids.push_back(pid);
    }
    std::size_t received = 0, open = fds.size();
    int lastShown = -1;
    while (open > 0) {
        // Waits without a time limit; poll() passes over entries whose fd is -1, so finished
        // workers can stay in the array and the indices keep matching `pending`.
        if (::poll(fds.data(), fds.size(), -1) < 0) return false;
        for (std::size_t k = 0; k < fds.size(); ++k) {
            // POLLHUP alone counts too: after a worker closes its end there may be data left, and
            // the end itself must be read.
            if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            ssize_t got = ::read(fds[k].fd, buf, sizeof buf);
            // 0 is the end of the worker's data. An error is treated the same way here and shows
            // up later as missing records.
            if (got <= 0) {
                ::close(fds[k].fd);
                fds[k].fd = -1;
                --open;
                continue;
            }
            auto& p = pending[k];
            p.insert(p.end(), buf, buf + got);
            constexpr std::size_t rec = 4 * sizeof(std::int32_t);
            // Takes out the whole 16-byte records and keeps the remainder. With 40 bytes waiting,
            // two records are read, `used` ends at 32 and 8 bytes stay for the next read.
            std::size_t used = 0;
            for (; p.size() - used >= rec; used += rec) {
                std::int32_t v[4];
                std::memcpy(v, p.data() + used, rec);
                // The index came through the pipe, so it is checked before it is used to store.
                if (v[0] < 0 || static_cast<std::size_t>(v[0]) >= out.size()) return false;
                out[static_cast<std::size_t>(v[0])] = {v[1], v[2], v[3]};
                ++received;
            }
            p.erase(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(used));
        }
        // Progress in twentieths, so the line is rewritten about 20 times whatever the number of
        // jobs: with 1000 jobs, every 50 trials. Nothing is shown when stderr is not a terminal.
        int shown = static_cast<int>(received * 20 / std::max<std::size_t>(1, jobs.size()));
        if (shown != lastShown && ::isatty(2)) {
            std::fprintf(stderr, "\rdifficulty: %zu of %zu trials", received, jobs.size());
            lastShown = shown;
        }
    }
    if (::isatty(2)) std::fprintf(stderr, "\n");
    // Success needs both a record for each job and a normal exit with code 0 from each worker; one
    // killed by a signal fails WIFEXITED.
    bool ok = received == jobs.size();
    for (pid_t pid : pids) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return ok;
}

// ---- what came out ---------------------------------------------------------------------------

struct LevelRow {
    // The row of level L sits at index L - Options::from; main relies on this when it sorts the
    // outcomes into the rows.
    int level = 0;
    bool boss = false;
    std::vector<int> wins;  ///< per profile
    // Axes the level hands out; a round's spare axes are this less the axes used.
    int budget = 0;
    bool botWon = false;
    int botSpare = -1;     ///< axes the perfect bot had left; -1 when it lost
    int perfectSpare = 0;  ///< axes a round without a miss leaves (the stars' thresholds)
    /// Per profile: each won round's spare axes and clock (milliseconds).
    std::vector<std::vector<std::pair<int, std::int32_t>>> won;
    float starSeconds = 0;  ///< the level's three-star time the stars are counted by (0: any time)
    /// Per profile: its won rounds with one, two and three stars.
    std::vector<std::array<int, 3>> stars;
    // Mean over won rounds only: counts of 2, 1 and 1 give (2 + 2 + 3) / 4 = 1.75. Without a win
    // it is 0, which no won round can reach.
    [[nodiscard]] double meanStars(std::size_t p) const {
        const auto& s = stars[p];
        const int n = s[0] + s[1] + s[2];
        return n > 0 ? double(s[0] + 2 * s[1] + 3 * s[2]) / n : 0.0;
    }
    // Percent of the wins, not of the trials: counts of 2, 1 and 1 give 25.
    [[nodiscard]] double threeShare(std::size_t p) const {
        const auto& s = stars[p];
        const int n = s[0] + s[1] + s[2];
        return n > 0 ? 100.0 * s[2] / n : 0.0;
    }
    // Percent of all trials: 57 wins of 200 give 28.5. parse() keeps `trials` above 0.
    [[nodiscard]] double rate(std::size_t p, int trials) const { return 100.0 * wins[p] / trials; }
};

/// The stars the game gives a round won with `spare` axes after `ms` on its clock, when
/// three stars ask for at most `seconds` (0: any time).
int starsOf(const LevelRow& r, float seconds, int spare, std::int32_t ms) {
    // Asks the game's own LevelStars, so the counts follow its rule. Pass only won rounds: main
    // uses the result less one as an index into three counters.
    const auto t = LevelStars::thresholdsFor(r.perfectSpare, 0, seconds);
    return LevelStars::earned(spare, t, false, static_cast<float>(ms) / 1000.0f);
}

/// The level's three-star time from the casual and the expert player's wins: of no time and
/// the times a tenth of a second above each won round's clock, the one that sets the two
/// furthest apart (the expert's three-star share less the casual player's is largest); on a
/// tie the longer one. So a time is asked only where it leaves three stars to quicker play
/// than the casual player's. Nullopt with too few wins to tell.
std::optional<float> pickStarSeconds(const LevelRow& r, std::size_t casual, std::size_t expert) {
    // Fewer than 20 wins between the two players say too little, and without an expert win there
    // is nothing to set apart. The casual player may have none; its share is then 0.
    if (r.won[casual].size() + r.won[expert].size() < 20 || r.won[expert].empty()) return std::nullopt;
    auto share = [&](std::size_t p, float seconds) {
        int three = 0;
        for (auto [spare, ms] : r.won[p]) three += starsOf(r, seconds, spare, ms) == 3;
        return r.won[p].empty() ? 0.0 : double(three) / double(r.won[p].size());
    };
    std::vector<int> tenths = {0};  // 0: any time, the longest
    // Always above the round's clock, even when that is a whole tenth: 12340 ms and 12300 ms both
    // give 124, that is 12.4 s. The round itself thus stays within the limit after the change to
    // float.
    for (std::size_t p : {casual, expert})
        for (auto [spare, ms] : r.won[p]) tenths.push_back(ms / 100 + 1);
    // The leading 0 stays in front and the rest runs from long to short, so candidates are tried
    // from the most generous on. Sorting also puts equal times side by side, which std::unique
    // needs.
    std::sort(tenths.begin() + 1, tenths.end(), std::greater<>());
    tenths.erase(std::unique(tenths.begin(), tenths.end()), tenths.end());
    float best = 0;
    // Below -1, the smallest difference two shares can have, so the first candidate is taken in
    // any case.
    double bestValue = -2;
    for (int t : tenths) {
        const float seconds = static_cast<float>(t) / 10.0f;
        const double value = share(expert, seconds) - share(casual, seconds);
        // Only a clear gain replaces the earlier, longer time; the small margin keeps rounding
        // noise from deciding a tie.
        if (value > bestValue + 1e-9) best = seconds, bestValue = value;
    }
    return best;
}

// The header and the rows are built by separate loops that must keep the same order, as the chart
// is drawn from this file. With three profiles a line has 15 columns: 3 + 3 + 2 + 3 + 3 + 1.
std::string csvOf(const Options& o, const std::vector<LevelRow>& rows) {
    std::string s = "level,boss,trials";
    for (const PlayerProfile& p : o.profiles) s += "," + p.name;
    s += ",bot_won,bot_spare_axes";
    for (const PlayerProfile& p : o.profiles) s += "," + p.name + "_stars";
    for (const PlayerProfile& p : o.profiles) s += "," + p.name + "_three_stars";
    s += ",three_star_seconds\n";
    char buf[64];
    for (const LevelRow& r : rows) {
        s += std::to_string(r.level) + "," + (r.boss ? "1" : "0") + "," + std::to_string(o.trials);
        for (std::size_t p = 0; p < o.profiles.size(); ++p) {
            std::snprintf(buf, sizeof buf, ",%.1f", r.rate(p, o.trials));
            s += buf;
        }
        s += std::string(",") + (r.botWon ? "1" : "0") + "," + std::to_string(r.botSpare);
        for (std::size_t p = 0; p < o.profiles.size(); ++p) {
            std::snprintf(buf, sizeof buf, ",%.2f", r.meanStars(p));
            s += buf;
        }
        for (std::size_t p = 0; p < o.profiles.size(); ++p) {
            std::snprintf(buf, sizeof buf, ",%.1f", r.threeShare(p));
            s += buf;
        }
        // 0.0 in this column means that the level asks for no time.
        std::snprintf(buf, sizeof buf, ",%.1f\n", static_cast<double>(r.starSeconds));
        s += buf;
    }
    return s;
}

/// The curve the levels are tuned to; each broken rule is one line.
std::vector<std::string> curveProblems(const Options& o, const std::vector<LevelRow>& rows) {
    std::vector<std::string> bad;
    char buf[160];
    // Nullptr for a level outside the played range, so the rules about neighbours are skipped at
    // its edges.
    auto at = [&](int level) -> const LevelRow* {
        for (const LevelRow& r : rows)
            if (r.level == level) return &r;
        return nullptr;
    };
    // Nullopt for a profile that was not chosen; its rules are then left out, not reported as
    // broken.
    auto index = [&](const std::string& name) -> std::optional<std::size_t> {
        for (std::size_t p = 0; p < o.profiles.size(); ++p)
            if (o.profiles[p].name == name) return p;
        return std::nullopt;
    };
    for (const LevelRow& r : rows) {
        if (!r.botWon) bad.push_back("level " + std::to_string(r.level) + ": the perfect bot lost");
        // Compares neighbours in the profile list. Equal wins pass, and the raw counts can be
        // compared because each profile plays the same number of trials.
        for (std::size_t p = 0; p + 1 < o.profiles.size(); ++p)
            if (r.wins[p] > r.wins[p + 1]) {
                std::snprintf(buf, sizeof buf, "level %d: %s %.1f %% above %s %.1f %%", r.level,
                              o.profiles[p].name.c_str(), r.rate(p, o.trials), o.profiles[p + 1].name.c_str(),
                              r.rate(p + 1, o.trials));
                bad.push_back(buf);
            }
    }
    if (auto novice = index("novice"))
        for (const LevelRow& r : rows)
            if (r.level <= 10 && r.rate(*novice, o.trials) < 15) {
                std::snprintf(buf, sizeof buf, "level %d: novice wins %.1f %%, below 15 %%", r.level,
                              r.rate(*novice, o.trials));
                bad.push_back(buf);
            }
    auto casual = index("casual");
    // The rules from here on are about the casual player alone.
    if (!casual) return bad;
    auto rate = [&](const LevelRow& r) { return r.rate(*casual, o.trials); };
    if (const LevelRow* first = at(1); first && rate(*first) < 90) {
        std::snprintf(buf, sizeof buf, "level 1: casual wins %.1f %%, below 90 %%", rate(*first));
        bad.push_back(buf);
    }
    for (const LevelRow& r : rows) {
        if (rate(r) < 15) {
            std::snprintf(buf, sizeof buf, "level %d: casual wins %.1f %%, below 15 %%", r.level, rate(r));
            bad.push_back(buf);
        }
        const LevelRow* next = at(r.level + 1);
        const LevelRow* prev = at(r.level - 1);
        // A boss must be strictly harder than each played neighbour: 55, 35, 50 holds, while 35,
        // 35, 50 breaks the rule. A neighbour that was not played is not compared and is printed
        // as 0.0.
        if (r.boss && ((prev && rate(*prev) <= rate(r)) || (next && rate(*next) <= rate(r)))) {
            std::snprintf(buf, sizeof buf, "level %d: the boss (%.1f %%) is no peak between %.1f %% and %.1f %%",
                          r.level, rate(r), prev ? rate(*prev) : 0.0, next ? rate(*next) : 0.0);
            bad.push_back(buf);
        }
        // Looks only at the next level, so each pair is reported once. The jump counts in both
        // directions: 60 to 40 passes, 60 to 39 does not. Pairs with a boss are exempt, as the
        // rule above wants a jump there.
        if (!r.boss && next && !next->boss && std::abs(rate(*next) - rate(r)) > 20) {
            std::snprintf(buf, sizeof buf, "levels %d and %d: casual %.1f %% then %.1f %%, more than 20 points",
                          r.level, next->level, rate(r), rate(*next));
            bad.push_back(buf);
        }
    }
    // Near 40 % at the end: the last ordinary levels, on average.
    double sum = 0;
    int n = 0;
    for (const LevelRow& r : rows)
        if (!r.boss && r.level >= 91) sum += rate(r), ++n;
    // An average from 30 to 50 passes. Testing `n` first avoids dividing by zero when none of
    // these levels was played.
    if (n > 0 && std::abs(sum / n - 40) > 10) {
        std::snprintf(buf, sizeof buf, "levels 91-99: casual wins %.1f %% on average, not about 40 %%", sum / n);
        bad.push_back(buf);
    }
    return bad;
}

/// How the stars fall over all the levels' won rounds, a line per profile, and the stars'
/// rules: the casual player's most common result is one or two stars, and the expert earns
/// three on most of its wins.
std::vector<std::string> starProblems(const Options& o, const std::vector<LevelRow>& rows,
                                      std::vector<std::string>& summary) {
    // Returns the broken rules and appends the printed lines to `summary`, whether or not a rule
    // is broken.
    std::vector<std::string> bad;
    char buf[200];
    for (std::size_t p = 0; p < o.profiles.size(); ++p) {
        std::array<int, 3> n{};
        for (const LevelRow& r : rows)
            for (int k = 0; k < 3; ++k) n[static_cast<std::size_t>(k)] += r.stars[p][static_cast<std::size_t>(k)];
        const int all = n[0] + n[1] + n[2];
        // Without a win there are no shares to compute; the profile gets neither a line nor a
        // rule.
        if (all == 0) continue;
        auto pc = [&](int k) { return 100.0 * n[static_cast<std::size_t>(k)] / all; };
        std::snprintf(buf, sizeof buf, "%s: 1 star %.1f %%, 2 stars %.1f %%, 3 stars %.1f %% of %d wins (mean %.2f)",
                      o.profiles[p].name.c_str(), pc(0), pc(1), pc(2), all, (n[0] + 2.0 * n[1] + 3.0 * n[2]) / all);
        summary.emplace_back(buf);
        // Three stars must stay below the larger of the other two shares: 40, 25, 35 holds, while
        // 30, 30, 40 is a problem, and so is a draw.
        if (o.profiles[p].name == "casual" && pc(2) >= std::max(pc(0), pc(1))) {
            std::snprintf(buf, sizeof buf,
                          "casual earns three stars on %.1f %% of its wins, as often as one or two (%.1f, %.1f %%)",
                          pc(2), pc(0), pc(1));
            bad.emplace_back(buf);
        }
        // Exactly half is not yet most.
        if (o.profiles[p].name == "expert" && pc(2) <= 50) {
            std::snprintf(buf, sizeof buf, "expert earns three stars on %.1f %% of its wins, not most", pc(2));
            bad.emplace_back(buf);
        }
    }
    return bad;
}

// ---- the chart -------------------------------------------------------------------------------

/// Draws the chart from the CSV with gnuplot and tools/charts/difficulty.gp; false, with a
/// line saying why, when it cannot.
bool drawChart(const Options& o, const std::string& csv, const std::string& png) {
    std::string profiles;
    for (const PlayerProfile& p : o.profiles) profiles += (profiles.empty() ? "" : " ") + p.name;
    const std::string vars = "csv='" + csv + "'; png='" + png + "'; trials=" + std::to_string(o.trials) +
                             "; seed=" + std::to_string(o.seed) + "; profiles='" + profiles + "'";
    const std::string script = std::string(TIMBERLINE_SOURCE_DIR) + "/tools/charts/difficulty.gp";
    // posix_spawnp wants char* entries and a closing nullptr. The entries point into `vars` and
    // `script`, which must live until the call is made.
    std::vector<char*> argv = {const_cast<char*>("gnuplot"), const_cast<char*>("-e"), const_cast<char*>(vars.c_str()),
                               const_cast<char*>(script.c_str()), nullptr};
    pid_t pid = 0;
    // Looks gnuplot up in PATH and starts it without a shell, so spaces in the paths need no shell
    // quoting. Errors come back as the return value.
    if (posix_spawnp(&pid, "gnuplot", nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "difficulty: gnuplot cannot be started (scripts/install-deps installs gnuplot-nox)\n");
        return false;
    }
    int status = 0;
    // On some systems a program that could not be run shows up only here, as exit code 127.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "difficulty: gnuplot failed to draw %s\n", png.c_str());
        return false;
    }
    return true;
}

// Replaces the whole file but does not create its folder; when the file cannot be opened the
// stream is in a failed state and the result is false.
bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
    return static_cast<bool>(f);
}

/// Picks the measured levels' three-star times, writes them into the assets' stars.txt (the
/// rows of other levels kept) and has the rows count by them.
bool writeStarTable(const Options& o, std::vector<LevelRow>& rows) {
    std::optional<std::size_t> casual, expert;
    for (std::size_t p = 0; p < o.profiles.size(); ++p) {
        if (o.profiles[p].name == "casual") casual = p;
        if (o.profiles[p].name == "expert") expert = p;
    }
    if (!casual || !expert) return false;  // refused with the options
    // A copy of the table in use, so the rows of levels outside --levels are written back as they
    // were.
    content::StarTable table = content::starTable();
    table.errors.clear();
    for (LevelRow& r : rows) {
        // A picked 0 is stored as a row that asks for no time, while nullopt removes the level's
        // row. Either way the stars are then counted without a time limit.
        const auto seconds = pickStarSeconds(r, *casual, *expert);
        if (seconds)
            table.seconds[r.level] = *seconds;
        else
            table.seconds.erase(r.level);
        r.starSeconds = seconds.value_or(0.0f);
    }
    char seedLine[120];
    std::snprintf(seedLine, sizeof seedLine, "Measured with %d trials a level, seed %llu.", o.trials,
                  static_cast<unsigned long long>(o.seed));
    const std::vector<std::string> header = {
        "Three-star times, written by tools/difficulty --write-stars (scripts/difficulty). A won",
        "round earns three stars without a miss and, where its level has a time here, with its",
        "clock at most that; two with one miss; one otherwise (screens/LevelStars.h). Each time",
        "is picked from the simulated casual and expert players' wins, where it sets them apart:",
        "the casual player usually earns one or two stars, three take the expert's play (or a",
        "quicker one than the casual player's). \"-\": any time; a level without a row: any time.",
        seedLine,
        "level seconds"};
    const std::string path = o.assets + "/levels/stars.txt";
    if (!writeFile(path, content::formatStarTable(table, header))) {
        std::fprintf(stderr, "difficulty: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("difficulty: wrote %s\n", path.c_str());
    return true;
}

}  // namespace

// Returns 2 for unusable options, 1 when a step fails or, with --check, when a rule is broken, and
// 0 otherwise.
int main(int argc, char** argv) {
    auto parsed = parse(argc, argv);
    if (!parsed) return 2;
    // The levels are those the assets list.
    eng::Paths::setAssetsDir(parsed->assets);
    const int count = content::levelCount();
    if (parsed->to == 0) parsed->to = count;
    if (parsed->to > count) {
        std::fprintf(stderr, "difficulty: --levels needs A-B within 1-%d\n", count);
        return 2;
    }
    const Options& o = *parsed;

    // Job i and outcome i belong together throughout. For each level the bot comes first, then
    // each profile's trials: 200 trials of three profiles make 601 jobs a level.
    std::vector<Job> jobs;
    for (int level = o.from; level <= o.to; ++level) {
        jobs.push_back({-1, level, 0});
        for (std::size_t p = 0; p < o.profiles.size(); ++p)
            for (int t = 0; t < o.trials; ++t) jobs.push_back({static_cast<int>(p), level, t});
    }
    std::vector<Outcome> outcomes;
    if (!runAll(o, jobs, outcomes)) {
        std::fprintf(stderr, "difficulty: a worker failed\n");
        return 1;
    }

    setUpProcess(o);
    std::vector<LevelRow> rows;
    for (int level = o.from; level <= o.to; ++level) {
        auto file = content::loadLevelFile(o.assets + "/levels/" + std::to_string(level) + ".json");
        if (!file.ok()) {
            std::fprintf(stderr, "difficulty: %s\n", file.message().c_str());
            return 1;
        }
        LevelRow r;
        r.level = level;
        r.boss = file.level->boss.has_value();
        r.budget = file.level->axeBudget();
        // Gives each profile an entry up front, so the loops below can index by profile even where
        // it won nothing.
        r.wins.assign(o.profiles.size(), 0);
        r.won.assign(o.profiles.size(), {});
        r.stars.assign(o.profiles.size(), {});
        r.starSeconds = content::starTable().secondsOf(level);
        // The fewest hits that clear the level: one per target group plus those the boss takes.
        // Five groups and a boss with health 100 at 25 a hit make 9. The check on the damage
        // avoids dividing by zero.
        int hits = file.level->targetGroups();
        if (file.level->boss && file.level->boss->damage > 0)
            hits += static_cast<int>(std::ceil(file.level->boss->health / file.level->boss->damage));
        // A budget of 12 against 9 hits leaves 3; a budget below the hits counts as 0.
        r.perfectSpare = std::max(0, r.budget - hits);
        rows.push_back(r);
    }
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        LevelRow& r = rows[static_cast<std::size_t>(jobs[i].level - o.from)];
        if (jobs[i].profile >= 0) {
            r.wins[static_cast<std::size_t>(jobs[i].profile)] += outcomes[i].won;
            if (outcomes[i].won)
                r.won[static_cast<std::size_t>(jobs[i].profile)].emplace_back(r.budget - outcomes[i].axes,
                                                                              outcomes[i].ms);
        } else {
            r.botWon = outcomes[i].won;
            r.botSpare = r.botWon ? r.budget - outcomes[i].axes : -1;
        }
    }

    // Must come before the stars are counted, because it replaces the rows' starSeconds.
    if (o.writeStars && !writeStarTable(o, rows)) return 1;
    // The stars the game gives each win, by the level's rule.
    for (LevelRow& r : rows)
        for (std::size_t p = 0; p < o.profiles.size(); ++p)
            for (auto [spare, ms] : r.won[p])
                ++r.stars[p][static_cast<std::size_t>(starsOf(r, r.starSeconds, spare, ms) - 1)];

    std::error_code ec;
    // The error is not looked at here: if the folder is missing, writing the CSV fails and reports
    // it.
    std::filesystem::create_directories(o.out, ec);
    const std::string csv = o.out + "/difficulty.csv", png = o.out + "/difficulty.png";
    if (!writeFile(csv, csvOf(o, rows))) {
        std::fprintf(stderr, "difficulty: cannot write %s\n", csv.c_str());
        return 1;
    }
    // Needs the finished CSV. When it fails, the program ends before the rules are checked or
    // printed.
    if (!drawChart(o, csv, png)) return 1;
    std::printf("difficulty: wrote %s and %s\n", csv.c_str(), png.c_str());
    auto problems = curveProblems(o, rows);
    std::vector<std::string> summary;
    // This call also fills `summary`, so it has to run before the star lines are printed.
    for (std::string& p : starProblems(o, rows, summary)) problems.push_back(std::move(p));
    for (const std::string& line : summary) std::printf("stars: %s\n", line.c_str());
    for (const std::string& p : problems) std::printf("curve: %s\n", p.c_str());
    if (problems.empty()) std::printf("curve: every rule holds\n");
    // Without --check broken rules are only printed and the exit code stays 0.
    return o.check && !problems.empty() ? 1 : 0;
}
