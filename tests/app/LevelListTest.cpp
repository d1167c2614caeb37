// The list of levels decides how many levels the game has, through the real executable:
// a shipped list of 30 rows gives 30 level buttons (two pages), no level 31, and a win of
// level 30 that leads to the level selection as the last level's win does.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include "GameProcess.h"

namespace {

namespace fs = std::filesystem;
using gametest::Launch;
using gametest::run;

struct LevelListTest : ::testing::Test {
    fs::path root = fs::temp_directory_path() / ("tl-list-" + std::to_string(::getpid()));
    fs::path assets = root / "assets";
    void SetUp() override {
        fs::remove_all(root);
        fs::create_directories(root);
        fs::copy(std::string(TIMBERLINE_BINARY_DIR) + "/assets", assets, fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(root); }
    void listLevels(int count) {
        rows = count;
        std::ofstream list(assets / "levels" / "levels.txt", std::ios::trunc);
        for (int n = 1; n <= count; ++n) list << n << " generated\n";
    }
    int rows = 0;
    gametest::Finished game(std::vector<std::string> args) {
        // A data folder a list, so one list's progress does not open another's pages.
        args.insert(args.end(), {"--headless", "--data-dir", (root / ("data" + std::to_string(rows))).string()});
        return run(Launch{args, {{"TIMBERLINE_ASSETS", assets.string()}}});
    }
};

TEST_F(LevelListTest, TheListsRowsAreTheGamesLevels) {
    struct Case {
        int rows;
        const char* pages;     ///< the level selection's page label
        const char* afterWin;  ///< the screen after level 30 is won
        int level31ExitCode;   ///< --level 31
    };
    for (const Case& c : {Case{30, "\"1 / 2\"", "screen LevelSelection", 2}, Case{100, "\"1 / 4\"", "screen 31", 0}}) {
        SCOPED_TRACE(c.rows);
        listLevels(c.rows);
        auto shown = game({"--scene", "levels", "--frames", "3", "--print-screen"});
        EXPECT_EQ(shown.exitCode, 0) << shown.output;
        EXPECT_NE(shown.output.find("text 270 226 " + std::string(c.pages)), std::string::npos) << shown.output;
        auto last = game({"--autoplay", "--levels", "30-30", "--print-screen"});
        EXPECT_EQ(last.exitCode, 0) << last.output;
        EXPECT_NE(last.output.find(c.afterWin), std::string::npos) << last.output;
        auto beyond = game({"--level", "31", "--frames", "2"});
        EXPECT_EQ(beyond.exitCode, c.level31ExitCode) << beyond.output;
        if (c.level31ExitCode == 2) {
            EXPECT_NE(beyond.output.find("--level needs a level from 1 to 30"), std::string::npos) << beyond.output;
        }
    }
}

}  // namespace
