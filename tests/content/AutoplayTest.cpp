// The autoplay bot wins every level within its axe budget, headless, whatever the seed.
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include "content/Autoplay.h"
#include "content/LevelFile.h"
#include "content/LevelManifest.h"
#include "content/Scenes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Preferences.h"
#include "screens/ButtonCanvas.h"
#include "screens/PausePanel.h"

namespace {

struct BotRun {
    std::vector<content::AutoplayLevelResult> results;
};

// Plays the levels from..to, both included, on a new engine. The store is in memory and replaced
// each time, so no progress carries over between runs. The assets directory is global and stays
// set afterwards: a caller that passes its own folder has to put the shipped one back.
BotRun play(std::uint64_t seed, int from, int to,
            const std::string& assets = std::string(TIMBERLINE_SOURCE_DIR) + "/assets", double timeout = 90) {
    eng::Paths::setAssetsDir(assets);
    eng::Preferences::setShared(std::make_unique<eng::Preferences>(":memory:"));
    eng::Engine::Settings settings;
    settings.headless = true;
    settings.seed = seed;
    eng::Engine engine(settings);
    content::installScenes(engine);
    content::AutoplayOptions options;
    options.from = from;
    options.to = to;
    options.levelTimeout = timeout;
    BotRun run;
    // Setting the variable to anything, even to nothing, turns the progress output on.
    run.results = content::runAutoplayHeadless(engine, options, std::getenv("TIMBERLINE_AUTOPLAY_VERBOSE") != nullptr);
    return run;
}

// The ASSERTs leave only this function; the calling test goes on after them.
void expectAllWon(const BotRun& run, int from, int to) {
    ASSERT_EQ(run.results.size(), static_cast<std::size_t>(to - from + 1));
    for (const auto& r : run.results) {
        // Reads the level again from the current assets directory, which must therefore still be
        // the one the run was played with.
        auto file = content::loadLevelFile(content::levelFilePath(r.level));
        ASSERT_TRUE(file.ok()) << file.message();
        EXPECT_TRUE(r.won) << content::autoplayProgressLine(r);
        EXPECT_LE(r.axes, file.level->axeBudget()) << content::autoplayProgressLine(r);
        // A win takes at least one axe for each target group, so fewer would mean that the count
        // is wrong. For a boss level only one axe is demanded.
        EXPECT_GE(r.axes, file.level->boss ? 1 : file.level->targetGroups()) << content::autoplayProgressLine(r);
    }
}

class AutoplayAllLevels : public ::testing::TestWithParam<std::uint64_t> {};

// Plays the whole game once for each seed, in one run, so a level also has to follow properly from
// the one before it.
TEST_P(AutoplayAllLevels, WinsEveryLevelWithinItsBudget) {
    BotRun run = play(GetParam(), 1, content::levelCount());
    expectAllWon(run, 1, content::levelCount());
    // Levels come one after another, and every target hit on a new level scores 10.
    for (std::size_t i = 0; i < run.results.size(); ++i) EXPECT_EQ(run.results[i].level, static_cast<int>(i) + 1);
    EXPECT_GT(run.results.back().score, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, AutoplayAllLevels, ::testing::Values(12345u, 7u, 20261222u));

TEST(Autoplay, ReportListsEachLevel) {
    // The fields are level, won, axes, seconds and score. 4.24 s is written as 4.2 and 12.0 keeps
    // its decimal, so both outputs round to one place.
    std::vector<content::AutoplayLevelResult> results{{1, true, 3, 4.24, 10}, {2, false, 4, 12.0, 10}};
    EXPECT_EQ(
        content::autoplayReportJson(results),
        "{\n  \"levels\": [\n    {\n      \"level\": 1,\n      \"won\": true,\n      \"axes\": 3,\n"
        "      \"seconds\": 4.2,\n      \"score\": 10\n    },\n    {\n      \"level\": 2,\n"
        "      \"won\": false,\n      \"axes\": 4,\n      \"seconds\": 12.0,\n      \"score\": 10\n    }\n  ]\n}\n");
    EXPECT_EQ(content::autoplayProgressLine(results[0]), "level 1: won, 3 axes, 4.2 s, score 10");
}

TEST(Autoplay, PlaysOnlyTheRangeAsked) {
    BotRun run = play(3, 9, 11);
    // Fatal, since front() and back() below need a result to look at. 9 to 11 gives three.
    ASSERT_EQ(run.results.size(), 3u);
    EXPECT_EQ(run.results.front().level, 9);
    EXPECT_EQ(run.results.back().level, 11);
    expectAllWon(run, 9, 11);
}

TEST(Autoplay, ARefusedLevelCountsAsLostAndEndsTheRun) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run side by side out of each other's folders.
    const fs::path assets = fs::temp_directory_path() / ("timberline-bot-" + std::to_string(::getpid()));
    fs::copy(fs::path(TIMBERLINE_SOURCE_DIR) / "assets", assets, fs::copy_options::recursive);
    // Well-formed JSON, so the refusal has to come from the level's content and not from the
    // parser.
    std::ofstream(assets / "levels" / "2.json", std::ios::trunc) << R"({"level": 2, "targets": [{"size": [1, 1]}]})";
    BotRun run = play(5, 1, 3, assets.string());
    fs::remove_all(assets);
    eng::Paths::setAssetsDir(std::string(TIMBERLINE_SOURCE_DIR) + "/assets");
    // Three levels were asked for and two come back: the refused level 2 is reported as lost, and
    // level 3 is never begun.
    ASSERT_EQ(run.results.size(), 2u);
    EXPECT_TRUE(run.results[0].won);
    EXPECT_EQ(run.results[1].level, 2);
    EXPECT_FALSE(run.results[1].won);
}

// Sets up as play() does, but steps the bot and the engine by hand, so that a focus loss can be
// put in between frames.
TEST(Autoplay, PlaysOnThroughTheFocusLossPause) {
    eng::Paths::setAssetsDir(std::string(TIMBERLINE_SOURCE_DIR) + "/assets");
    eng::Preferences::setShared(std::make_unique<eng::Preferences>(":memory:"));
    eng::Engine::Settings settings;
    settings.headless = true;
    settings.seed = 11;
    eng::Engine engine(settings);
    content::installScenes(engine);
    content::AutoplayOptions options;
    options.from = 1;
    options.to = 2;
    options.levelTimeout = 40;
    options.pause = 0.35;  // as on screen: the focus goes while the bot takes a breath
    content::AutoplayBot bot(engine, options);
    bot.begin();
    // The window keeps losing the focus (another window, a screen saver) while nobody watches.
    int pauses = 0;
    // At most 7200 frames, which is 120 s of game time, so a bot that hangs in a pause ends in a
    // failure and not in an endless loop.
    for (int f = 0; f < 60 * 120 && !bot.done(); ++f) {
        // Frames 20, 70, 120 and so on: often enough to strike during play as well as between
        // throws.
        if (f % 50 == 20) engine.input().injectFocusLost();
        bot.beforeFrame(1.0f / 60.0f);
        engine.frame(1.0f / 60.0f);
        // Looked up again every frame, because the bot moves from level to level and a scene may
        // be absent or lack the canvas.
        eng::GameObject* hud = engine.scene() ? engine.scene()->find(ButtonCanvas::AD_GAMEOBJECT) : nullptr;
        PausePanel* pause = hud ? hud->getComponent<PausePanel>() : nullptr;
        // Counts paused frames, not separate pauses; the test only needs to know that there was
        // one.
        if (pause && pause->paused()) ++pauses;
    }
    EXPECT_GT(pauses, 0) << "the focus loss pauses the level";
    ASSERT_EQ(bot.results().size(), 2u);
    for (const auto& r : bot.results()) EXPECT_TRUE(r.won) << content::autoplayProgressLine(r);
}

/// The shipped assets with level 1 replaced by `level`, in a folder of its own.
class OwnLevel {
public:
    // Only writes the folder. The level is played once path() is handed to play(). The folder's
    // name depends on the process id alone, so two of these must not be alive at once.
    explicit OwnLevel(const std::string& level) {
        namespace fs = std::filesystem;
        fs::copy(fs::path(TIMBERLINE_SOURCE_DIR) / "assets", dir_, fs::copy_options::recursive);
        std::ofstream(dir_ / "levels" / "1.json", std::ios::trunc) << level;
    }
    // Puts the shipped directory back, since play() has left the global setting on the folder
    // removed here.
    ~OwnLevel() {
        std::filesystem::remove_all(dir_);
        eng::Paths::setAssetsDir(std::string(TIMBERLINE_SOURCE_DIR) + "/assets");
    }
    std::string path() const { return dir_.string(); }

private:
    std::filesystem::path dir_ =
        std::filesystem::temp_directory_path() / ("timberline-own-" + std::to_string(::getpid()));
};

struct BlockedCase {
    const char* what;
    const char* blocker;  ///< members of the level beside the target
};

TEST(Autoplay, NeverThrowsIntoWhatCoversTheOnlyTarget) {
    const BlockedCase cases[] = {
        {"danger in front", R"("danger": [{"position": [0, 0, 10], "size": [2, 2, 0.6]}])"},
        {"danger around", R"("danger": [{"position": [0, 0, 12], "size": [2.2, 2.2, 0.8]}])"},
        {"wood in front", R"("wood": [{"position": [0, 0, 9], "size": [2, 2, 0.3]}])"},
        {"wall in front", R"("walls": [{"position": [0, 0, 10], "size": [2, 2, 0.6]}])"},
    };
    // `own` ends with each turn of the loop, which clears the folder before the next case copies
    // into it.
    for (const BlockedCase& c : cases) {
        SCOPED_TRACE(c.what);
        OwnLevel own(std::string(R"({"level": 1, "targets": [{"position": [0, 0, 12], "size": [1, 1, 0.4]}], )") +
                     c.blocker + "}");
        // Three seconds are enough: the bot is expected to find no throw at all and to lose by the
        // time limit.
        BotRun run = play(1, 1, 1, own.path(), 3.0);
        ASSERT_EQ(run.results.size(), 1u);
        EXPECT_FALSE(run.results[0].won);
        // No axe thrown tells a bot that held back from one that threw and missed.
        EXPECT_EQ(run.results[0].axes, 0);
    }
}

TEST(Autoplay, WaitsForASlidingBombToPass) {
    // Unlike the still blockers above, this bomb starts to the side at x = -1.5 and keeps moving,
    // so the way to the target at x = 0 is open at times.
    OwnLevel own(R"({"level": 1, "targets": [{"position": [0, 0, 12], "size": [1, 1, 0.4]}],
        "danger": [{"position": [-1.5, 0, 10], "size": [1, 1, 0.6], "mover": {"X": true, "moveXVal": 3, "moveTime": 1}}]})");
    BotRun run = play(1, 1, 1, own.path(), 10.0);
    ASSERT_EQ(run.results.size(), 1u);
    EXPECT_TRUE(run.results[0].won);
    // One target and one axe: the bot may wait, but must not try a throw that fails.
    EXPECT_EQ(run.results[0].axes, 1);
}

TEST(Autoplay, HitsACirclingTargetAndWaitsForACirclingBomb) {
    // A small target running round fast, and a still one behind a bomb that circles in
    // front of it: the bot has to know where each will be when its axe gets there.
    OwnLevel own(R"({"level": 1, "targets": [
        {"position": [-1.2, 0.5, 12], "size": [0.6, 0.6, 0.4], "mover": {"circle": true, "circleRadius": 1, "circleTime": 1.3}},
        {"position": [1.3, -2.5, 12], "size": [0.9, 0.9, 0.4]}],
        "danger": [{"position": [1.3, -2.5, 10], "size": [0.8, 0.8, 0.6], "mover": {"circle": true, "circleRadius": 0.7, "circleTime": -1.5}}]})");
    // The longer limit leaves time to wait for a gap before the second target.
    BotRun run = play(1, 1, 1, own.path(), 20.0);
    ASSERT_EQ(run.results.size(), 1u);
    EXPECT_TRUE(run.results[0].won);
    // Two targets and two axes, so neither the circling target nor the guarded one may cost a
    // miss.
    EXPECT_EQ(run.results[0].axes, 2);
}

}  // namespace
