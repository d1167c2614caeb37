// Faults from outside met through the real executable: a level file that never ends, a
// display that cannot be reached.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include "GameProcess.h"

namespace {

namespace fs = std::filesystem;
using gametest::Launch;
using gametest::run;

// Starts the real executable on spoiled input and checks that it ends in time, with the right exit
// code and a message naming the trouble. Each test has its own root, named after the process and
// the test, which holds the data folder and, where files are spoiled, a copy of the assets. A
// Launch carries arguments, environment and time limit; run() returns the output, the exit code
// and whether the limit was hit.
struct BadInputsTest : ::testing::Test {
    fs::path root;
    void SetUp() override {
        root = fs::temp_directory_path() / ("tl-bad-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier process with the same number would otherwise mix with this
        // test's files.
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
};

TEST_F(BadInputsTest, LevelFileThatIsALinkToDevZeroIsRefusedAtOnce) {
    const fs::path assets = root / "assets";
    fs::copy(std::string(TIMBERLINE_BINARY_DIR) + "/assets", assets, fs::copy_options::recursive);
    // The shipped file has to go first, as create_symlink fails on a path that exists.
    fs::remove(assets / "levels" / "1.json");
    fs::create_symlink("/dev/zero", assets / "levels" / "1.json");
    Launch l{{"--headless", "--level", "1", "--frames", "5", "--print-screen", "--data-dir", (root / "data").string()},
             {{"TIMBERLINE_ASSETS", assets.string()}}};
    // Reading /dev/zero never reaches an end, so a game that tried would show up as a timeout and
    // not hang the tests.
    l.timeoutSeconds = 20;
    auto r = run(l);
    EXPECT_FALSE(r.timedOut);
    EXPECT_NE(r.output.find("screen LevelSelection\n"), std::string::npos)
        << "the level is left for the level selection";
    EXPECT_EQ(r.exitCode, 1) << "the run met a broken level file: " << r.output;
    EXPECT_NE(r.output.find("levels/1.json: not a regular file"), std::string::npos) << r.output;
}

TEST_F(BadInputsTest, LevelWithThousandsOfElementsIsRefusedAtOnce) {
    // Level 5's two targets a thousand times over: 193 KB, well inside the size limit.
    const fs::path assets = root / "assets";
    fs::copy(std::string(TIMBERLINE_BINARY_DIR) + "/assets", assets, fs::copy_options::recursive);
    std::string targets;
    // Each round adds two targets, so 1000 rounds make the 2000 elements named in the message,
    // twenty times the limit. The comma is left out before the first round only.
    for (int i = 0; i < 1000; ++i)
        targets += std::string(i ? "," : "") +
                   R"({"position": [0, 0.8, 12], "size": [1.4, 1.4, 0.4], "rotation": 194, "offset": [0.6, 0],)"
                   R"( "mover": {"rotate": true, "rotVal": [77, 97]}},)"
                   R"({"position": [0, -2.6, 12], "size": [1.55, 1.55, 0.4]})";
    std::ofstream(assets / "levels" / "5.json") << R"({"level": 5, "targets": [)" << targets << "]}";
    Launch l{{"--headless", "--level", "5", "--frames", "30", "--data-dir", (root / "data").string()},
             {{"TIMBERLINE_ASSETS", assets.string()}}};
    l.timeoutSeconds = 20;
    auto r = run(l);
    EXPECT_FALSE(r.timedOut);
    EXPECT_NE(r.output.find("5.json: level: holds 2000 elements; a level holds at most 100"), std::string::npos)
        << r.output;
}

TEST_F(BadInputsTest, WindowWhoseDisplayCannotBeReachedEndsTheRun) {
    const std::string data = (root / "data").string();
    struct Case {
        const char* what;
        std::string videoDriver;  // "" leaves SDL to choose
        int exitCode;
    } cases[] = {
        {"stale DISPLAY, SDL falls back on its own", "", 1},
        {"offscreen asked for by the player", "offscreen", 0},
    };
    for (const auto& c : cases) {
        Launch l{{"--frames", "3", "--data-dir", data},
                 {{"DISPLAY", ":87"}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", c.videoDriver}}};
        auto r = run(l);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << ": " << r.output;
        // The message must appear in the failing case and in no other: an offscreen driver that
        // was asked for is not a fallback.
        EXPECT_EQ(r.output.find("cannot be opened and SDL fell back to its offscreen driver") != std::string::npos,
                  c.exitCode == 1)
            << c.what << ": " << r.output;
    }
}

}  // namespace
