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
        float seconds;
        LevelStars::Thresholds expected;
    };
    const Case cases[] = {
        {2, 0, 0, {1, 2, 0}},        // budget = targets + 2: three stars without a miss, two with one
        {3, 0, 0, {2, 3, 0}},        // a boss whose record grants one axe more than its hits
        {2, 1, 0, {0, 1, 0}},        // a level that forgives a miss for three stars
        {2, 5, 0, {0, 1, 0}},        // never fewer than one spared axe for three
        {0, 0, 0, {0, 1, 0}},        //
        {2, 0, 4.3f, {1, 2, 4.3f}},  // a measured three-star time
        {2, 0, -1, {1, 2, 0}},       // no time below 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.perfectSpare << " spare, " << c.forgiven << " forgiven, " << c.seconds
                                        << " s");
        EXPECT_EQ(LevelStars::thresholdsFor(c.perfectSpare, c.forgiven, c.seconds), c.expected);
    }
}

TEST(LevelStarsRule, StarsFromTheAxesSparedAndTheTime) {
    struct Case {
        int spared;
        float limit, clock;
        int stars;
    } cases[] = {
        {0, 0, 1, 1},       {1, 0, 1, 2},        {2, 0, 1, 3},    {4, 0, 1, 3},    {2, 0, 99, 3},  // any time
        {2, 4.3f, 4.3f, 3}, {2, 4.3f, 4.31f, 2}, {1, 4.3f, 1, 2}, {0, 4.3f, 1, 1},                 // within 4.3 s
    };
    for (const Case& c : cases) {
        const LevelStars::Thresholds t = LevelStars::thresholdsFor(2, 0, c.limit);
        EXPECT_EQ(LevelStars::earned(c.spared, t, false, c.clock), c.stars)
            << c.spared << " spared at " << c.clock << " s, three within " << c.limit;
    }
    EXPECT_EQ(LevelStars::earned(2, LevelStars::thresholdsFor(2), true), 1) << "a revived round";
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

TEST_F(StarsInARoundTest, ALevelsThreeStarTimeAsksForAQuickRoundWithoutAMiss) {
    struct Case {
        float limit;
        double wait;  ///< before the one throw
        int stars;
    } cases[] = {{0, 2.0, 3}, {1.5f, 0.2, 3}, {1.5f, 2.0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "three within " << c.limit << " s, thrown after " << c.wait << " s");
        loadLevel("1", oneTarget);
        canvas().starSeconds = c.limit;
        EXPECT_EQ(canvas().starThresholds().seconds, c.limit);
        run(c.wait);
        hitAndWin();
        EXPECT_EQ(canvas().earnedStars(), c.stars) << "won at " << canvas().m_gameSeconds << " s";
        run(2.1);
        EXPECT_EQ(pref("timberline.stars.1"), c.stars);
        setPref("timberline.stars.1", 0);
    }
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
