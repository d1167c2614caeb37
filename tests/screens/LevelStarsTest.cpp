// Stars: a won level's one to three from the axes it spared, with thresholds from the
// level's numbers, kept under keys of their own beside the won levels and raised by a replay.
#include <gtest/gtest.h>
#include "game/Fixture.h"
#include "screens/LevelStars.h"
#include "screens/SavedProgress.h"

using namespace fixture;

namespace {

TEST(LevelStarsRule, ThresholdsComeFromTheLevelsNumbers) {
    struct Case {
        int perfectSpare, forgiven;
        LevelStars::Thresholds expected;
    };
    const Case cases[] = {
        {2, 0, {1, 2}},  // budget = targets + 2: three stars without a miss, two with one
        {3, 0, {2, 3}},  // a boss whose record grants one axe more than its hits
        {2, 1, {0, 1}},  // a level that forgives a miss for three stars
        {2, 5, {0, 1}},  // never fewer than one spared axe for three
        {0, 0, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.perfectSpare << " spare, " << c.forgiven << " forgiven");
        EXPECT_EQ(LevelStars::thresholdsFor(c.perfectSpare, c.forgiven), c.expected);
    }
}

TEST(LevelStarsRule, StarsFromTheAxesSpared) {
    const LevelStars::Thresholds t = LevelStars::thresholdsFor(2);
    const std::pair<int, int> cases[] = {{0, 1}, {1, 2}, {2, 3}, {4, 3}};
    for (auto [spared, stars] : cases) EXPECT_EQ(LevelStars::earned(spared, t), stars) << spared << " spared";
    EXPECT_EQ(LevelStars::earned(2, t, true), 1) << "a revived round";
}

struct StarsInARoundTest : LevelTest {
    static void oneTarget(eng::Scene& s) { target(s, 0, 0); }
    void miss() { ASSERT_NE(throwAt(-3.5f, -6), nullptr); }
    void hitAndWin() {
        ASSERT_NE(throwAt(0, 0), nullptr);
        ASSERT_TRUE(runUntil([&] { return canvas().win; }, 2.0));
    }
    /// Plays level 1 (one target, three axes) with `misses` first, to the next scene.
    void play(int misses) {
        loadLevel("1", oneTarget);
        for (int i = 0; i < misses; ++i) miss();
        hitAndWin();
        run(2.1);
        ASSERT_EQ(scene().name(), "2");
    }
};

TEST_F(StarsInARoundTest, AWinStoresItsStarsBesideTheLevelAndAReplayOnlyRaisesThem) {
    const std::pair<int, int> plays[] = {{1, 2}, {2, 2}, {0, 3}, {2, 3}};  // misses, stored stars after
    for (auto [misses, stored] : plays) {
        SCOPED_TRACE(testing::Message() << misses << " misses");
        ASSERT_NO_FATAL_FAILURE(play(misses));
        EXPECT_EQ(pref("timberline.stars.1"), stored);
        EXPECT_EQ(pref("1"), 1) << "the level's own key still holds 1";
    }
    EXPECT_EQ(SavedProgress::totalStars(), 3);
}

TEST_F(StarsInARoundTest, TheRoundsStarsAreKnownFromTheWinAndStoredOnlyWithTheLevel) {
    loadLevel("1", oneTarget);
    EXPECT_EQ(canvas().perfectSpare(), 2);
    EXPECT_EQ(canvas().earnedStars(), 0) << "not won yet";
    miss();
    hitAndWin();
    EXPECT_EQ(canvas().earnedStars(), 2);
    EXPECT_EQ(pref("timberline.stars.1"), 0) << "stored with the level's completion, 2 s on";
    canvas().Back();  // leaving during the win sequence stores neither
    frames(2);
    EXPECT_EQ(pref("timberline.stars.1"), 0);
    EXPECT_EQ(pref("1"), 0);
}

TEST_F(StarsInARoundTest, ABossNeedsItsHitsAndARevivedRoundEarnsOne) {
    loadLevel("10", [](eng::Scene& s) { content::addBoss(s, {{0, 0, kTargetZ}, {2, 2, 0.6f}, 2, 2, {}}, 3, 1, 4); });
    EXPECT_EQ(canvas().axes, 6);
    EXPECT_EQ(canvas().perfectSpare(), 3) << "six axes, three hits";

    loadLevel("1", oneTarget);
    miss();
    miss();
    miss();
    ASSERT_TRUE(runUntil([&] { return canvas().lose; }, 3.0));
    canvas().PostRewardAd();
    hitAndWin();
    EXPECT_EQ(canvas().earnedStars(), 1);
}

}  // namespace
