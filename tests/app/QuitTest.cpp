// Ending the game from outside while it plays (a signal, as a closed window or the system
// shutting down sends): a win still in its sequence is stored, the bot's level under way is
// not reported as lost.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <filesystem>
#include "GameProcess.h"

namespace {

namespace fs = std::filesystem;
using gametest::Launch;

struct QuitTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tl-quit-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(QuitTest, ASignalDuringTheWinSequenceStoresTheWin) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        fs::remove_all(dir);
        // The bot on screen (offscreen driver) plays at real speed: the win sequence takes 2 s.
        Launch l{{"--autoplay", "--levels", "1-2", "--data-dir", dir.string()}, {{"SDL_VIDEODRIVER", "offscreen"}}};
        auto r = gametest::runAndSignalAt(l, "level 1: won", signal);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find("autoplay: stopped during level 1 (the game was closed)"), std::string::npos)
            << r.output;
        EXPECT_EQ(r.output.find("lost"), std::string::npos) << r.output;
        auto printed = gametest::run({{"--data-dir", dir.string(), "--print-prefs"}});
        EXPECT_NE(("\n" + printed.output).find("\n1\t1\n"), std::string::npos) << printed.output;
        EXPECT_NE(printed.output.find("BestScore\t"), std::string::npos) << printed.output;
    }
}

TEST_F(QuitTest, ASignalWhileTheBotPlaysALevelDoesNotCountItLost) {
    // 2.4 s after level 1's win: its 2 s sequence is over and level 2 is under way (on a
    // machine slow enough, still level 1's sequence: either way nothing was lost).
    Launch l{{"--autoplay", "--levels", "1-3", "--data-dir", dir.string()}, {{"SDL_VIDEODRIVER", "offscreen"}}};
    auto r = gametest::runAndSignalAt(l, "level 1: won", SIGTERM, std::chrono::milliseconds(2400));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("autoplay: stopped during level "), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("lost"), std::string::npos) << r.output;
}

}  // namespace
