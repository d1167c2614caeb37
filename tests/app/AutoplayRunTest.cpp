// The bot's runs through the real executable, with the service layer and the sandbox ads:
// what a run leaves in its data folder (preferences, log, analytics).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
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

// Plays the game as a child process and judges each run by what it leaves: exit code, output,
// stored preferences, log and analytics. The helper timberline() runs the executable on dir_, a
// scratch folder made for each test. Progress is stored there, so a second run on the same folder
// resumes after the first and the order of runs matters; where a clean start is needed, the test
// empties the folder itself. Tests that need another folder, other assets or the error output
// build their own command line.
class AutoplayRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/timberline-autoplay-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    /// Runs the executable on this test's data folder; stdout, and the exit code in `code`.
    std::string timberline(const std::string& args, int* code) {
        // Receives a wait status, not an exit code. A run that did not exit normally is reported
        // as -1, so it can't be taken for success. Error output is dropped, which leaves stdout
        // fit to be compared whole.
        int status = 0;
        const std::string out = run(exe_ + " --data-dir " + dir_.string() + " " + args + " 2>/dev/null", &status);
        *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return out;
    }
    std::string logText() const { return readAll(dir_ / "timberline.log"); }
    std::string analytics() const { return readAll(dir_ / "analytics.jsonl"); }

    fs::path dir_;
    const std::string exe_ = std::string(TIMBERLINE_BINARY_DIR) + "/timberline";
};

TEST_F(AutoplayRunTest, TheLastLevelOfTheRangeIsStoredAndReported) {
    int code = -1;
    timberline("--headless --autoplay --levels 1-3 --seed 4", &code);
    ASSERT_EQ(code, 0);
    const std::string prefs = timberline("--print-prefs", &code);
    // The line breaks on both sides make the key match whole: level 13's line would not count as
    // level 3's.
    EXPECT_NE(prefs.find("\n3\t1\n"), std::string::npos) << prefs;
    const std::string log = logText();
    // The space after the number keeps a longer number such as 30 from matching.
    EXPECT_EQ(countOf(log, "levelsuccess level 3 "), 1);
    EXPECT_EQ(countOf(analytics(), "\"event\":\"level3_success\""), 1);
    EXPECT_EQ(countOf(analytics(), "\"event\":\"iner_arrive\""), 3) << "every won level reaches the pacing";
    // The next run goes on from level 4: level 3 is not scored again.
    timberline("--headless --autoplay --levels 3-3 --seed 4", &code);
    EXPECT_NE(timberline("--print-prefs", &code).find("\nScore\t60\n"), std::string::npos);
}

TEST_F(AutoplayRunTest, ARecordedRangeNotStartingWhereTheGameResumesIsPlayedAndReplays) {
    struct Case {
        const char* before;  ///< a run first, so the game resumes elsewhere; "" for none
        const char* range;
        const char* option;  ///< the recording's level option; "" when it follows the menu
        // A line of the printed preferences: the level's number, a tab and 1.
        const char* lastWon;
    };
    // The option is recorded only when the range starts elsewhere than the game resumes. An empty
    // folder does not resume at 5, so 5-6 needs it; after 1-2 the game resumes at 3, where 3-4
    // starts, so it is left out; after 1-3 it resumes at 4, so 2-3 needs it.
    const Case cases[] = {{"", "5-6", "option --level 5\n", "\n6\t1\n"},
                          {"--levels 1-2", "3-4", "", "\n4\t1\n"},  // resumes at 3: through the menu
                          {"--levels 1-3", "2-3", "option --level 2\n", "\n3\t1\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        // Stored progress decides where the game resumes, so no case may inherit the folder of the
        // one before.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        int code = -1;
        if (*c.before) timberline(std::string("--headless --autoplay --seed 3 ") + c.before, &code);
        // Beside the data folder and not in it, because that folder is wiped before the replay.
        const fs::path recording = dir_.parent_path() / (dir_.filename().string() + ".txt");
        const std::string out = timberline(
            std::string("--headless --autoplay --levels ") + c.range + " --record " + recording.string(), &code);
        EXPECT_EQ(code, 0) << out;
        EXPECT_NE(out.find("autoplay: won 2 of 2 levels"), std::string::npos) << out;
        const std::string recorded = readAll(recording);
        // Compares two truths, so an option recorded where the case has none fails as much as a
        // missing one.
        EXPECT_EQ(recorded.find("option --level") != std::string::npos, *c.option != 0) << recorded;
        if (*c.option) {
            EXPECT_NE(recorded.find(c.option), std::string::npos) << recorded;
        }
        EXPECT_GT(countOf(recorded, " down "), 1) << "the bot's taps are in it";
        // Kept as the reference: the replay must end with exactly this text.
        const std::string played = timberline("--print-prefs", &code);
        EXPECT_NE(played.find(c.lastWon), std::string::npos) << played;
        // Replayed on a folder that starts as this one did, it ends the same.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The earlier run is repeated with the same seed, so the replay meets the progress the
        // recording began from.
        if (*c.before) timberline(std::string("--headless --autoplay --seed 3 ") + c.before, &code);
        timberline("--headless --replay " + recording.string(), &code);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(timberline("--print-prefs", &code), played);
        // TearDown removes only dir_, and the recording lies outside it.
        fs::remove(recording);
    }
}

/// Lines of `text` that contain `what`, in order.
std::vector<std::string> linesWith(const std::string& text, const std::string& what) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // getline strips the line break, so the last character of a returned line is the last one
    // logged. A final line without a break is still seen.
    for (std::string line; std::getline(in, line);)
        if (line.find(what) != std::string::npos) out.push_back(line);
    return out;
}

TEST_F(AutoplayRunTest, TheWorkedPacingExampleRestartsTheCoolingTimeAtTheEndOfEachShow) {
    // The shipped pacing (lowest level 3, interval 2, cooling 30 s) with ads always ready. A
    // headless run takes far less than 30 s of wall-clock time, so only the first show passes.
    const fs::path always = dir_ / "always.json";
    std::ofstream(always) << R"({"default": {"fillRate": 1, "latencyMin": 0.2, "latencyMax": 0.2,)"
                          << R"( "showFailRate": 0, "rewardedSkipRate": 0}})";
    int code = -1;
    timberline("--headless --autoplay --levels 2-16 --seed 3 --ad-sandbox " + always.string(), &code);
    ASSERT_EQ(code, 0);
    const std::string log = logText();
    const auto countdowns = linesWith(log, "showOrLoadAdvertmentByParam interval is ");
    // Levels 2 to 16 are 15 level ends. Level 2 lies below the lowest level and logs no countdown,
    // which leaves 14.
    ASSERT_EQ(countdowns.size(), 14u) << "every level end from level 3 on";
    // Index i belongs to level i + 3. The show at level 3 starts the count anew: level 4 reads 1,
    // and from level 5 on it reads 0, so that only the cooling time holds the ad back.
    EXPECT_NE(countdowns[0].find("interval is -2"), std::string::npos) << "level 3: shown";
    EXPECT_NE(countdowns[1].find("interval is 1"), std::string::npos) << "level 4";
    for (std::size_t i = 2; i < countdowns.size(); ++i)
        EXPECT_NE(countdowns[i].find("interval is 0"), std::string::npos) << "level " << i + 3 << ": not cooled";
    // The interval has run out at levels 5 to 16, which makes twelve level ends where the cooling
    // time is looked at.
    EXPECT_EQ(linesWith(log, "ifAdvertShowCooled elapse ").size(), 12u);

    const int shows = countOf(analytics(), "\"event\":\"iner_trigger\"");
    EXPECT_EQ(shows, 1);
    // Each shown ad's end reaches the canvas's handler, which starts the cooling time again.
    const auto restarts = linesWith(log, "ButtonCanvas adver  onAdFinished set adfinish time placement levelend_it");
    EXPECT_EQ(static_cast<int>(restarts.size()), shows);
    // With one show this makes two lines, one from its start and one from its end.
    EXPECT_EQ(static_cast<int>(linesWith(log, "setAdvertShowCoolingTime ").size()), 2 * shows)
        << "at each show and at each end";
    const auto finish = log.find("placement levelend_it onAdFinish");
    ASSERT_NE(finish, std::string::npos);
    // A failed find returns npos, the largest value, and would pass this comparison too; the count
    // of restarts above rules that out.
    EXPECT_GT(log.find("onAdFinished set adfinish time placement levelend_it"), finish);
    EXPECT_NE(timberline("--print-prefs", &code).find("advertparam_levelend_it_levelinterval\t1\n"), std::string::npos);
}

TEST_F(AutoplayRunTest, TheRandomPlayModelDrawsAfreshEachRunUnlessSeeded) {
    // Every level end shows (no pacing configured) from a Random placement of three units.
    const std::string unit = R"({"source":"TopOn","adid":"it-%","loadSecond":0,"showTimes":1})";
    std::string units;
    for (char n : {'a', 'b', 'c'}) {
        std::string u = unit;
        u.replace(u.find('%'), 1, 1, n);
        // A comma goes before every unit but the first, as JSON allows none at the end of a list.
        units += (units.empty() ? "" : ",") + u;
    }
    const std::string adconfig = R"({"vendorList":[{"name":"TopOn","appid":"app|key"}],"placeList":[)"
                                 R"({"name":"levelend_it","type":"Interstitial","playModel":"Random","launchTime":0,)"
                                 R"("show":true,"adList":[)" +
                                 units + "]}]}";
    // Kept outside the run folder, which draws() wipes at each call.
    const fs::path always = dir_ / "always.json";
    std::ofstream(always) << R"({"default": {"fillRate": 1, "latencyMin": 0.2, "latencyMax": 0.2, "showFailRate": 0}})";
    // Plays 24 levels in a fresh folder and returns the unit drawn at each show as one character.
    // Log lines ending in 0, 2 and 1 give "021"; with three units an index is a single digit, so
    // the last character is enough.
    auto draws = [&](const std::string& seed) {
        fs::remove_all(dir_ / "run");
        fs::create_directories(dir_ / "run");
        {
            // The inner scope closes the database before the executable opens the same file.
            eng::Preferences prefs((dir_ / "run" / "prefs.db").string());
            prefs.setString("adconfig", adconfig);
            prefs.setString("gbconfig", R"({"appname":"Timberline","channel":"desktop"})");
        }
        int status = 0;
        run(exe_ + " --data-dir " + (dir_ / "run").string() + " --headless --autoplay --levels 1-24 " + seed +
                " --ad-sandbox " + always.string() + " >/dev/null 2>&1",
            &status);
        std::string out;
        for (const auto& line : linesWith(readAll(dir_ / "run" / "timberline.log"), "show get show index "))
            out += line.back();
        return out;
    };
    const std::string seeded = draws("--seed 9");
    // Short strings could agree by chance and make the comparisons below worthless. Twenty draws
    // from three units have 3^20 outcomes, about 3.5 billion.
    ASSERT_GE(seeded.size(), 20u) << "a show at every level end";
    // The folder is rebuilt from nothing for each call, so the seed alone must bring the same
    // draws back.
    EXPECT_EQ(draws("--seed 9"), seeded);
    EXPECT_NE(draws(""), draws("")) << "two unseeded runs (the same draws by chance: about 1 in 3^20)";
}

TEST_F(AutoplayRunTest, ABadAdSandboxFileIsRefusedWithALineNamingIt) {
    struct Case {
        const char* text;  ///< nullptr: no such file
        const char* says;
    };
    // The message must name the member by its full path, and the check is strict about case:
    // fillrate is unknown although fillRate is a member.
    const Case cases[] = {{nullptr, "cannot be read"},
                          {"[1, 2]", "not a JSON object"},
                          {R"({"default": {"fillRate": 1.5}})", "default.fillRate must be a number from 0 to 1"},
                          {R"({"networks": {"Admob": {"fillRateNonPersonalised": "none"}}})",
                           "networks.Admob.fillRateNonPersonalised must be a number from 0 to 1"},
                          {R"({"networks": {"TopOn": {"fillrate": 1}}})", "unknown member networks.TopOn.fillrate"},
                          {R"({"clock": "moon"})", "clock must be"}};
    for (const Case& k : cases) {
        const fs::path file = dir_ / "sandbox.json";
        // Clears the last case's file, so a case without text finds none wherever it stands in the
        // table.
        fs::remove(file);
        if (k.text) std::ofstream(file) << k.text;
        int status = 0;
        // The order of the redirections matters: error output first takes over the pipe, then
        // stdout is thrown away. The other way round both would be lost.
        const std::string err = run(exe_ + " --data-dir " + dir_.string() + " --headless --frames 1 --ad-sandbox " +
                                        file.string() + " 2>&1 >/dev/null",
                                    &status);
        EXPECT_EQ(WEXITSTATUS(status), 2) << err;
        EXPECT_NE(err.find("--ad-sandbox " + file.string() + ": " + k.says), std::string::npos) << err;
    }
    {
        // Larger than any settings file: refused unread, with a line naming it.
        const fs::path file = dir_ / "huge.json";
        // A valid but oversized JSON object: 1,048,576 spaces and two braces. Only its size can be
        // the reason for the refusal.
        std::ofstream(file) << "{" << std::string(1 << 20, ' ') << "}";
        int status = 0;
        const std::string err = run(exe_ + " --data-dir " + dir_.string() + " --headless --frames 1 --ad-sandbox " +
                                        file.string() + " 2>&1 >/dev/null",
                                    &status);
        EXPECT_EQ(WEXITSTATUS(status), 2) << err;
        EXPECT_NE(err.find(file.string() + ": larger than"), std::string::npos) << err;
    }
    // Holds after all seven runs above, since they share this data folder.
    EXPECT_FALSE(fs::exists(dir_ / "timberline.log")) << "refused before anything ran";
}

// The stars a won level keeps follow its row of levels/stars.txt: the bot wins level 2
// without a miss in under a second, so three stars unless the level asks for a quicker round.
TEST_F(AutoplayRunTest, TheStoredStarsFollowTheLevelsThreeStarTime) {
    struct Case {
        const char* row;  ///< level 2's row; none: no row
        int stars;
    } cases[] = {{nullptr, 3}, {"2 -", 3}, {"2 9.5", 3}, {"2 0.3", 2}};
    // A win in under a second beats 9.5 s but not 0.3 s, so only the last row costs a star. A dash
    // sets no time to beat, like having no row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row ? c.row : "no row");
        const fs::path assets = dir_ / "assets", data = dir_ / "data";
        fs::remove_all(assets);
        fs::remove_all(data);
        // The test rewrites stars.txt, so it works on a copy and leaves the build's own assets as
        // they are.
        fs::copy(std::string(TIMBERLINE_BINARY_DIR) + "/assets", assets, fs::copy_options::recursive);
        // Without a row the file still exists and holds the comment and an empty line.
        std::ofstream(assets / "levels" / "stars.txt", std::ios::trunc) << "# a test's\n"
                                                                        << (c.row ? c.row : "") << "\n";
        // Set in front of the command, so the variable reaches that one run and not the test
        // process.
        const std::string env = "TIMBERLINE_ASSETS=" + assets.string() + " ";
        int status = 0;
        const std::string out =
            run(env + exe_ + " --data-dir " + data.string() + " --headless --autoplay --levels 2-2 --seed 4 --report " +
                    (dir_ / "report.json").string() + " 2>&1",
                &status);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        const std::string report = readAll(dir_ / "report.json");
        // Two axes for two targets prove that nothing was missed, so a lost star can only come
        // from the time.
        ASSERT_NE(report.find("\"axes\": 2,"), std::string::npos) << "two targets, no miss: " << report;
        // The default of 0 is no case's expected value, so stars that were not stored fail the
        // test.
        EXPECT_EQ(eng::Preferences((data / "prefs.db").string()).getInt("timberline.stars.2", 0), c.stars) << report;
        EXPECT_EQ(countOf(out, "Star thresholds"), 0) << out;
    }
}

}  // namespace
