// `timberline --check-config`: the shipped files pass and show the pacing worked through in
// the guide; every mistake the guide lists fails the check naming its member; the check
// never touches a data folder.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/ShellRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using shelltest::readAll;

// Runs the configuration check on shipped, altered and unreadable files and reads its verdict from
// the exit code and the printed lines: 0 for usable, 1 for a file that fails, 2 for a wrong
// command line. write() puts a candidate into the test's scratch folder and returns its path,
// which check() passes to the executable. The table of mistakes in the publisher's guide is itself
// test input, so a row added there is tried without a change here.
const std::string kExe = std::string(TIMBERLINE_BINARY_DIR) + "/timberline";
// Taken from the source tree, so the files are checked as they are kept there and not as copied by
// a build.
const fs::path kShipped = fs::path(TIMBERLINE_SOURCE_DIR) / "assets" / "StreamingAssets";

class CheckConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = "/tmp/timberline-checkcfg-XXXXXX";
        // mkdtemp changes the string in place, so dir_ can be set only after it.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    /// Runs the check on `files` with HOME and XDG_DATA_HOME in the scratch folder; stdout.
    std::string check(const std::vector<std::string>& files, int* code) {
        // Neither folder exists yet. A check that made a data folder in its default place would
        // create one of them, which the first test looks for.
        std::string cmd = "HOME=" + (dir_ / "home").string() + " XDG_DATA_HOME=" + (dir_ / "xdg").string() + " " +
                          kExe + " --check-config";
        // The quotes keep a path with spaces in one piece; the path itself must hold no single
        // quote.
        for (const auto& f : files) cmd += " '" + f + "'";
        int status = 0;
        // Error output is merged in, so messages and verdict can be searched in one text.
        std::string out = shelltest::run(cmd + " 2>&1", &status);
        *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return out;
    }
    std::string write(const std::string& name, const std::string& text) {
        fs::create_directories(dir_ / "candidate");
        const fs::path p = dir_ / "candidate" / name;
        // The temporary stream closes at the end of the statement, so the file is complete before
        // its path is returned.
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    fs::path dir_;
};

TEST_F(CheckConfigTest, TheShippedFilesAreUsableAndPaceAsWorkedThrough) {
    int code = -1;
    const std::string out = check(
        {(kShipped / "gbcfg.json").string(), (kShipped / "adcfg.json").string(), (kShipped / "settings.json").string()},
        &code);
    EXPECT_EQ(code, 0) << out;
    // At 20 s a level, two levels take 40 s, longer than the cooling time of 30 s. The interval of
    // two decides, hence every second level from 3 on.
    for (const char* line : {"channel \"desktop\": a device with the shipped channel takes it",
                             "lowest level 3, every 2 level ends, cooling time 30 s",
                             "after levels 3 5 7 9 11 13 15 17 19 21 23 25 27 29 (20 s a level)",
                             "placement levelend_it: Interstitial, Priority, every run, shown",
                             "1. TopOn  sandbox-topon-interstitial, cached ad kept 3600 s, 1 show a load",
                             "placement pastlevel_rv: RewardVideo, Rotate, every run, shown",
                             "placement setupbanner_position: Banner, Priority, from run 2, shown"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    EXPECT_EQ(out.find("NOT USABLE"), std::string::npos) << out;
    EXPECT_TRUE(out.ends_with("usable\n")) << out;
    // A check is no run of the game: no data folder is made.
    EXPECT_FALSE(fs::exists(dir_ / "xdg"));
    EXPECT_FALSE(fs::exists(dir_ / "home"));
}

TEST_F(CheckConfigTest, ThePacingTableFollowsTheValuesAndThePlayersSpeed) {
    // Cooling 50 s from the ad's end: a 20 s player sees one every third level, a 60 s one
    // every level from the lowest on.
    int code = -1;
    // After the ad at level 5, a 20 s player has waited 20 s at level 6, 40 s at level 7 and 60 s
    // at level 8, the first time past 50 s. At 60 s a level one level is enough.
    const std::string out =
        check({write("gbcfg.json", R"({"channel": "desktop", "advertparam_levelend_it_lowerlevel": 5,
                                        "advertparam_levelend_it_levelcoolingtime": 50})")},
              &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("after levels 5 8 11 14 17 20 23 26 29 (20 s a level); 5 6 7 8 9 10 11 12 13 14 15 16 17 "
                       "18 19 20 21 22 23 24 25 26 27 28 29 30 (60 s a level)"),
              std::string::npos)
        << out;
    // Another channel is checked, but a device keeps its shipped file.
    const std::string other = check({write("gbcfg.json", R"({"channel": "staging"})")}, &code);
    EXPECT_NE(other.find("channel \"staging\": differs from the shipped channel"), std::string::npos) << other;
}

/// The guide's table of mistakes, each made in a copy of the shipped file.
TEST_F(CheckConfigTest, EveryMistakeInTheGuideFailsNamingItsMember) {
    const std::string guide = readAll(fs::path(TIMBERLINE_SOURCE_DIR) / "docs" / "publisher.md");
    // The marker picks out the right table; reading starts there and passes over whatever stands
    // before the first row.
    auto at = guide.find("<!-- check-config bad values -->");
    ASSERT_NE(at, std::string::npos);
    std::istringstream rows(guide.substr(at));
    std::string line;
    // Also tells whether the table has begun: a line outside it ends the reading only once a row
    // was checked.
    int checked = 0;
    while (std::getline(rows, line)) {
        if (!line.starts_with("| ") || line.starts_with("| File") || line.starts_with("|---")) {
            if (checked > 0 && !line.starts_with("|")) break;
            continue;
        }
        std::vector<std::string> cells;
        // Starts behind the opening bar and cuts at each " |", then goes on past those two
        // characters. The row "| `a` | `b` |" gives " `a`" and " `b`", trimmed below to a and b.
        for (std::size_t b = 1, e; (e = line.find(" |", b)) != std::string::npos; b = e + 2) {
            std::string cell = line.substr(b, e - b);
            // A blank cell survives the trimming: both searches find nothing, the first erase
            // empties the cell and the second starts at 0.
            cell.erase(0, cell.find_first_not_of(" `"));
            cell.erase(cell.find_last_not_of(" `") + 1);
            cells.push_back(cell);
        }
        ASSERT_GE(cells.size(), 3u) << line;
        const std::string& file = cells[0];
        const std::string& member = cells[1];
        // The value cell is JSON, so text stands in quotes in the guide and a bare number is a
        // number.
        const ordered_json bad = ordered_json::parse(cells[2]);
        // The ordered type keeps the members in the shipped file's order, so the copy differs by
        // the one mistake.
        ordered_json doc = ordered_json::parse(readAll(kShipped / file));
        if (file == "adcfg.json") {
            ordered_json& place = doc["placeList"][0];
            ordered_json& unit = place["adList"][0];
            // A member the first unit already has is changed there; other names go on the first
            // placement.
            if (unit.contains(member)) {
                unit[member] = bad;
            } else if (member == "launchtime") {
                // Tries the wrong spelling alone; with the right one still present the placement
                // would have its launch time.
                place.erase("launchTime");
                place[member] = bad;
            } else {
                place[member] = bad;
            }
        } else {
            doc[member] = bad;
        }
        SCOPED_TRACE(file + " " + member + " = " + cells[2]);
        int code = -1;
        const std::string out = check({write(file, doc.dump(2))}, &code);
        EXPECT_EQ(code, 1) << out;
        EXPECT_NE(out.find(member), std::string::npos) << out;
        EXPECT_TRUE(out.ends_with("NOT USABLE: see the lines above\n")) << out;
        ++checked;
    }
    // A table whose layout changed could yield no rows, and the loop would then pass without
    // testing anything.
    EXPECT_GT(checked, 0) << "no row read from the guide's table";
}

TEST_F(CheckConfigTest, WrongCommandLinesAndUnreadableFiles) {
    int code = -1;
    (void)check({}, &code);
    EXPECT_EQ(code, 2);
    const std::string a = write("a.json", R"({"vendorList": [], "placeList": []})");
    // It has no vendorList, yet still counts as a second ad configuration.
    const std::string b = write("b.json", R"({"placeList": []})");
    (void)check({a, b}, &code);
    EXPECT_EQ(code, 2) << "two ad configurations";
    std::string out = check({(dir_ / "missing.json").string()}, &code);
    // The command line is right and the file is at fault, so the code is 1 and not 2.
    EXPECT_EQ(code, 1) << out;
    EXPECT_NE(out.find("cannot be read"), std::string::npos) << out;
    // Cut off after the colon, so the parser meets the end of the text where a value is due.
    out = check({write("gbcfg.json", "{\"channel\": ")}, &code);
    EXPECT_EQ(code, 1) << out;
    EXPECT_NE(out.find("parse error"), std::string::npos) << out;
}

}  // namespace
