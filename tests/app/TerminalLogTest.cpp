// What the terminal shows of a run's log, through the executable: the warnings and errors a
// person needs, one summary line for the ad units' own, everything with --verbose; the log
// file keeps every line with the channel its layer gave it.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "GameProcess.h"
#include "ShellRun.h"
#include "app/TerminalLog.h"

namespace {

namespace fs = std::filesystem;
using shelltest::countOf;
using shelltest::readAll;

// The table holds near misses beside the matches. A line needs the VESSAMSG prefix as well as a
// controller or placement name: the last case has a controller name without the prefix and is
// refused, as is a bare "Controller" after the prefix. Manager and settings lines carry the prefix
// too, yet must count as the game's own, or the terminal would withhold them.
TEST(TerminalLogTest, AdUnitLinesAreThoseOfControllersAndPlacements) {
    const struct {
        const char* text;
        bool unit;
    } cases[] = {
        {"VESSAMSG AdvertBaseController TopOnRewaredController adver ID x source TopOn CacheTime touch, reload", true},
        {"VESSAMSG TopOnIntersController adver Interstitial onError message No fill", true},
        {"VESSAMSG AdmobRewaredController RewardVideo onError message 3 No fill", true},
        {"VESSAMSG AdvertPlacement adver  placement pastlevel_rv onAdError No fill", true},
        {"VESSAMSG AdvertManager unknown network Foo in adcfg.json", false},
        {"VESSAMSG VESSAManager adver gbcfg.json member x value 1 is not a whole number", false},
        {"VESSAMSG VessaSettings settings.json member lang is not a setting the game knows", false},
        {"VESSAMSG Controller short", false},
        {"levels/1.json: not a regular file", false},
        {"TopOnIntersController adver without the prefix", false},
    };
    for (const auto& c : cases) EXPECT_EQ(app::isAdUnitLine(c.text), c.unit) << c.text;
}

// Gives each test a folder of its own, so the log that is read back comes from that test's run.
struct TerminalRun : ::testing::Test {
    fs::path root;
    void SetUp() override {
        // The process id and the test name keep test processes running side by side out of each
        // other's folders.
        root = fs::temp_directory_path() / ("tl-terminal-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, so a folder left by an aborted run may bear the same name.
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path logFile() const { return root / "data" / "timberline.log"; }
    gametest::Finished game(std::vector<std::string> args, std::vector<std::pair<std::string, std::string>> env = {}) {
        // The data folder goes in front of the test's own arguments and must match logFile(),
        // which looks for the log under the same "data".
        args.insert(args.begin(), {"--data-dir", (root / "data").string()});
        gametest::Launch l{std::move(args), std::move(env)};
        return gametest::run(l);
    }
    /// Lines of the file's log at warning or error that belong to the ad units.
    int adUnitWarningsInFile() const {
        std::istringstream in(readAll(logFile()));
        int n = 0;
        // The channel must start within the first 30 characters, so a tag quoted later in a
        // message is not counted. The text handed on begins right after the tag and its space:
        // with "[error] " at 20, it starts at 28.
        for (std::string line; std::getline(in, line);)
            for (const char* channel : {"[warning] ", "[error] "})
                if (auto at = line.find(channel); at != std::string::npos && at < 30)
                    n += app::isAdUnitLine(std::string_view(line).substr(at + std::string_view(channel).size()));
        return n;
    }
};

TEST_F(TerminalRun, AHealthyStartShowsOneLineForTheAdUnitsAndTheFileKeepsTheirErrors) {
    const auto r = game({"--headless", "--frames", "300", "--seed", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(countOf(r.output, "[error]"), 0) << r.output;
    EXPECT_EQ(countOf(r.output, "[info]"), 0) << r.output;
    const std::string log = readAll(logFile());
    EXPECT_GT(countOf(log, "[error] VESSAMSG AdvertBaseController "), 0) << "the publisher's log types stay: " << log;
    // Counted from the file with the game's own rule for ad unit lines, then compared with the
    // number the summary gives.
    const int kept = adUnitWarningsInFile();
    // With no such line in the file the comparison below would show nothing.
    ASSERT_GT(kept, 0);
    EXPECT_EQ(countOf(r.output, "timberline: the ad units wrote " + std::to_string(kept) +
                                    " warnings and errors (no fills, reloads, failed shows), kept in " +
                                    logFile().string() + "; --verbose shows them\n"),
              1)
        << r.output;
}

TEST_F(TerminalRun, TheGamesOwnErrorsStillReachTheTerminal) {
    // The run gets a copy because the test overwrites two of its files; the built assets serve
    // other tests.
    const fs::path assets = root / "assets";
    fs::copy(std::string(TIMBERLINE_BINARY_DIR) + "/assets", assets, fs::copy_options::recursive);
    std::ofstream(assets / "StreamingAssets" / "settings.json", std::ios::trunc)
        << R"({"server_root":"https://vessa.example.com/","lang":"de"})";
    // An opening brace alone is not valid JSON, and --level 2 below makes the run load this very
    // file.
    std::ofstream(assets / "levels" / "2.json", std::ios::trunc) << "{";
    const auto r = game({"--headless", "--level", "2", "--frames", "30"}, {{"TIMBERLINE_ASSETS", assets.string()}});
    EXPECT_EQ(r.exitCode, 1) << "a refused level file";
    for (const char* line : {"[error] VESSAMSG VessaSettings settings.json member lang", "[error] Level 2 refused:"})
        EXPECT_EQ(countOf(r.output, line), 1) << line << " in:\n" << r.output;
}

TEST_F(TerminalRun, VerboseShowsEveryLineAsItComes) {
    // The same frames and seed as the healthy start, so --verbose is the difference between the
    // two runs.
    const auto r = game({"--headless", "--frames", "300", "--seed", "2", "--verbose"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Info lines are absent from the terminal without --verbose.
    EXPECT_GT(countOf(r.output, "[info] "), 10) << r.output;
    EXPECT_GT(countOf(r.output, "[error] VESSAMSG AdvertBaseController "), 0) << r.output;
    EXPECT_EQ(countOf(r.output, "timberline: the ad units wrote"), 0) << "nothing withheld to sum up";
    // The terminal shows what the file keeps, line for line.
    EXPECT_EQ(countOf(r.output, "\n"), countOf(readAll(logFile()), "\n"));
}

}  // namespace
