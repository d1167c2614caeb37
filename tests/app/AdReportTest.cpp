// `timberline --ad-report` after a headless bot run on sandbox networks whose outcome the
// settings force: the figures of every unit against what the sandbox was told to do and
// against the analytics events the same run reported; and the stored answer on personalised
// ads reaching each network client at its start and with each request.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>
#include "ShellRun.h"
#include "engine/platform/Preferences.h"

namespace {

namespace fs = std::filesystem;
using shelltest::countOf;
using shelltest::readAll;
using shelltest::run;

/// One unit's row of the report.
struct Row {
    std::string state;
    // Declared in the order of the report's columns, which parseReport() reads one after the
    // other.
    int requests = 0, fills = 0, shows = 0, clicks = 0, rewards = 0, errors = 0, timeouts = 0;
    // The rest of the line, spaces included; the report puts "-" here when the unit had no error.
    std::string lastError;
};

/// placement -> "network unit-id" -> row.
using Report = std::map<std::string, std::map<std::string, Row>>;

// Walks the report line by line. A "placement" line sets the outer key for the unit lines below
// it, and the first two words of a unit line form the inner key, such as "TopOn
// sandbox-topon-banner". If a unit turns up twice under one placement, the later row wins.
Report parseReport(const std::string& text) {
    Report r;
    std::istringstream in(text);
    std::string placement;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "placement") {
            words >> placement;
            continue;
        }
        // The table of networks above the first placement is indented too, so indentation alone
        // doesn't mark a unit; a placement must have been seen. The column heading and remarks in
        // brackets are passed over as well.
        if (placement.empty() || line.rfind("  ", 0) != 0 || first == "unit" || first.starts_with("(")) continue;
        // age and this shows are read as text only to step over their columns; the count of shows
        // comes later and goes into row.shows.
        std::string id, age, shows;
        Row row;
        words >> id >> row.state >> age >> shows >> row.requests >> row.fills >> row.shows >> row.clicks >>
            row.rewards >> row.errors >> row.timeouts;
        // A missing or non-numeric column fails the stream, and the whole row is dropped instead
        // of being stored half filled. The tests then notice it by size() or at().
        if (!words) continue;
        std::getline(words >> std::ws, row.lastError);
        r[placement][first + " " + id] = row;
    }
    return r;
}

// Runs the real executable in a temporary folder of its own. botRun() writes the sandbox settings,
// plays the levels and returns the printed report, while the data folder stays behind so that the
// analytics and the log of the same run can be compared with it.
class AdReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array and
        // is copied to dir_ only afterwards.
        char pattern[] = "/tmp/timberline-adreport-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    /// A bot run of levels 1-3 on sandbox networks that fill at `fillRate` (`unpersonalisedFill`
    /// for requests that may not be personalised, when given); its stdout.
    std::string botRun(double fillRate, std::optional<double> unpersonalisedFill = std::nullopt) {
        const fs::path sandbox = dir_ / "sandbox.json";
        // Latency is fixed and failed shows and skipped rewards are turned off, which leaves the
        // fill rates as the only difference between runs. The stream is a temporary, so the file
        // is flushed and closed at the end of this statement, before the program opens it.
        std::ofstream(sandbox)
            << R"({"default": {"fillRate": )" << fillRate
            << (unpersonalisedFill ? ", \"fillRateNonPersonalised\": " + std::to_string(*unpersonalisedFill)
                                   : std::string())
            << R"(, "latencyMin": 0.2, "latencyMax": 0.2, "showFailRate": 0, "rewardedSkipRate": 0}})";
        int status = 0;
        const std::string out = run(exe_ + " --data-dir " + data().string() +
                                        " --headless --autoplay --levels 1-3 --seed 3 --ad-report --ad-sandbox " +
                                        sandbox.string() + " 2>/dev/null",
                                    &status);
        // The exit code means something only if the process exited normally, so a run ended by a
        // signal fails here too. It is an EXPECT because gtest's ASSERT macros can't be used in a
        // function that returns a value.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        return out;
    }
    fs::path data() const { return dir_ / "data"; }
    /// Analytics events of one unit with one event name.
    int reported(const std::string& unitId, const std::string& eventName) const {
        // The bar and the comma around the id make it match as a whole. Nothing after the event
        // name is matched, so a name passed in must not be the beginning of another event's name.
        return countOf(readAll(data() / "analytics.jsonl"), "|ad-id," + unitId + "|event-name," + eventName);
    }
    /// Each figure of every unit is the count of its analytics events.
    void expectFiguresMatchAnalytics(const Report& report) const {
        for (const auto& [placement, units] : report)
            for (const auto& [name, row] : units) {
                // Takes the unit id from the "network unit-id" key: in "TopOn
                // sandbox-topon-banner" the space is at 5, so the id starts at 6. Timeouts are the
                // one count not compared below.
                const std::string id = name.substr(name.find(' ') + 1);
                EXPECT_EQ(row.requests, reported(id, "request")) << name;
                EXPECT_EQ(row.fills, reported(id, "onAdReady")) << name;
                EXPECT_EQ(row.shows, reported(id, "onAdShow")) << name;
                EXPECT_EQ(row.clicks, reported(id, "onAdClick")) << name;
                EXPECT_EQ(row.rewards, reported(id, "onAdRewarded")) << name;
                EXPECT_EQ(row.errors, reported(id, "onAdFailed")) << name;
            }
    }

    fs::path dir_;
    const std::string exe_ = std::string(TIMBERLINE_BINARY_DIR) + "/timberline";
};

TEST_F(AdReportTest, NetworksThatAlwaysFillShowTheLevelEndAdOfTheFirstUnitOnly) {
    const std::string out = botRun(1.0);
    EXPECT_NE(out.find("  TopOn    yes "), std::string::npos) << out;
    // The TopOn application key is masked as in the log: a report gets pasted into tickets.
    EXPECT_NE(out.find("sandbox-topon-app|" + std::string(18, '*') + "1234"), std::string::npos) << out;
    // The masked form could be present while the plain key is printed somewhere else, so the key's
    // readable beginning must not occur in the output at all.
    EXPECT_EQ(out.find("sandbox-topon-key"), std::string::npos) << out;
    const Report report = parseReport(out);
    // The sizes are asserted before the lookups below, because at() throws on a missing placement
    // or unit.
    ASSERT_EQ(report.size(), 3u) << out;
    ASSERT_EQ(report.at("levelend_it").size(), 3u) << out;
    for (const auto& [placement, units] : report)
        for (const auto& [name, row] : units) {
            EXPECT_EQ(row.errors, 0) << name;
            EXPECT_EQ(row.timeouts, 0) << name;
            EXPECT_EQ(row.lastError, "-") << name;
            // A request brings at most one fill. Unity units load by themselves, so one fill may
            // come without a request: 1 fill against 0 requests passes for Unity and fails for the
            // others.
            EXPECT_LE(row.fills, row.requests + (name.starts_with("Unity") ? 1 : 0)) << name;
        }
    // Priority order: the level-3 end shows the TopOn unit; nothing else went on screen.
    const auto& it = report.at("levelend_it");
    EXPECT_EQ(it.at("TopOn sandbox-topon-interstitial").shows, 1) << out;
    EXPECT_GE(it.at("TopOn sandbox-topon-interstitial").requests, 2) << "showTimes 1: asked again after the show";
    EXPECT_EQ(it.at("Admob sandbox-admob-interstitial").shows, 0);
    // Filled once and never used up, because the TopOn unit ahead of it was ready; so it had no
    // cause to load again.
    EXPECT_EQ(it.at("Admob sandbox-admob-interstitial").fills, 1);
    for (const auto& [name, row] : report.at("pastlevel_rv")) {
        EXPECT_EQ(row.shows, 0) << name << ": the bot never lost";
        EXPECT_EQ(row.fills, 1) << name;
        EXPECT_EQ(row.state, "LOADED") << name;
    }
    // The banner's launch gate is run 2: this first run never asks for it.
    const Row& banner = report.at("setupbanner_position").at("TopOn sandbox-topon-banner");
    EXPECT_EQ(banner.requests, 0);
    EXPECT_EQ(banner.state, "IDLE");
    expectFiguresMatchAnalytics(report);
}

TEST_F(AdReportTest, NetworksThatNeverFillCountEveryRequestAsAnErrorWithItsText) {
    const std::string out = botRun(0.0);
    const Report report = parseReport(out);
    ASSERT_EQ(report.size(), 3u) << out;
    // The banner placement is left out: a first run doesn't ask for it, so it would have no error
    // to count.
    for (const char* placement : {"levelend_it", "pastlevel_rv"})
        for (const auto& [name, row] : report.at(placement)) {
            EXPECT_EQ(row.fills, 0) << name;
            EXPECT_EQ(row.shows, 0) << name;
            EXPECT_GE(row.errors, 1) << name;
            EXPECT_NE(row.lastError.find("No fill"), std::string::npos) << name << ": " << row.lastError;
            if (!name.starts_with("Unity")) {  // Unity units load by themselves, without requests
                // Equality also means that no request was still waiting for its answer when the
                // run ended.
                EXPECT_EQ(row.errors, row.requests) << name;
                EXPECT_EQ(row.state, "ERROR") << name;
            }
        }
    expectFiguresMatchAnalytics(report);
}

TEST_F(AdReportTest, TheStoredConsentReachesEveryClientAtItsStartAndWithEachRequest) {
    struct Case {
        std::optional<int> stored;  ///< "adconsent"; none: never answered
        const char* says;
        bool fills;  ///< the sandbox fills personalised requests only
    };
    // With a fill rate of 1 for personalised requests and 0 for the rest, the fills show which
    // kind was sent. A missing answer has to behave like a refusal, though the log names it
    // "unset".
    const Case cases[] = {{1, "personalised", true}, {0, "non-personalised", false}, {std::nullopt, "unset", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.says);
        // Log, analytics and preferences of the case before would mix with this one's, so each
        // case starts with an empty data folder.
        fs::remove_all(data());
        fs::create_directories(data());
        // The Preferences object is a temporary: it is gone by the end of this statement, before
        // the program opens the same database.
        if (k.stored) eng::Preferences((data() / "prefs.db").string()).setInt("adconsent", *k.stored);
        const Report report = parseReport(botRun(1.0, 0.0));
        const std::string log = readAll(data() / "timberline.log");
        for (const char* network : {"TopOn", "Admob", "Unity"}) {
            const std::string given = "Sandbox " + std::string(network) + " consent ";
            const auto at = log.find(given);
            ASSERT_NE(at, std::string::npos) << network;
            // Compares right behind "consent ", so "personalised" is not found by accident inside
            // "non-personalised".
            EXPECT_EQ(log.compare(at + given.size(), std::strlen(k.says), k.says), 0) << network << " told at start";
            // Both searches give the first occurrence, so this puts the start-up line ahead of the
            // network's first request.
            EXPECT_LT(at, log.find("Sandbox " + std::string(network) + " request consent")) << network;
        }
        const int requests = countOf(log, "request consent ");
        // Keeps the equality below from holding with zero on both sides.
        EXPECT_GT(requests, 4);
        // The line break closes the match. Since both counts are equal, no request carried any
        // other answer.
        EXPECT_EQ(countOf(log, std::string("request consent ") + k.says + "\n"), requests)
            << "every request carries it";
        const Row& topOn = report.at("levelend_it").at("TopOn sandbox-topon-interstitial");
        EXPECT_EQ(topOn.fills > 0, k.fills) << topOn.fills;
        EXPECT_EQ(topOn.errors > 0, !k.fills) << topOn.errors;
        int status = 0;
        const std::string prefs = run(exe_ + " --data-dir " + data().string() + " --print-prefs", &status);
        // Only the presence of the key is checked. A stored 0 is an answer and must still be
        // there, while the run without an answer must not have written one.
        EXPECT_EQ(prefs.find("adconsent\t") != std::string::npos, k.stored.has_value()) << "a bot run never asks";
    }
}

TEST_F(AdReportTest, WithoutTheFlagNothingIsPrintedAndARunWithoutAdsSaysSo) {
    int status = 0;
    const std::string plain =
        run(exe_ + " --data-dir " + data().string() + " --headless --frames 5 --level 1 2>/dev/null", &status);
    EXPECT_EQ(plain.find("placement "), std::string::npos) << plain;
    // With no frames run there is no ad manager to report on, and the flag must still print a line
    // that says so.
    const std::string none =
        run(exe_ + " --data-dir " + data().string() + " --headless --frames 0 --ad-report 2>/dev/null", &status);
    EXPECT_NE(none.find("no ad manager in this run"), std::string::npos) << none;
}

}  // namespace
