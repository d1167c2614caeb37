// The canvas's reports of level start, failure and success to the service layer, and the
// level-end advertisement they lead to.
#include <gtest/gtest.h>
#include <string>
#include "ServiceLevelFixture.h"
#include "content/TestLevel.h"

using namespace svclevel;

namespace {

// The tests share one pattern: build a small level, play it with the inherited throwing helpers,
// then compare the reports the canvas sent with the expected ones. A duration depends on the frame
// in which something happened, so it is either worked out from the canvas's clock or read back out
// of the report.
struct LevelReportsTest : ServiceLevelTest {
    void loadOneTarget(const std::string& level, float z = kTargetZ) {
        loadLevel(level, [z](eng::Scene& s) { target(s, 0, 0, z); });
    }
    /// The duration field of a level report.
    static std::string durationOf(const std::string& report) {
        // The value lies between the key and the next '|', so "|game_duration,12500|" gives
        // "12500". If it is the last field, the second find returns npos and substr takes the
        // rest. The key must be present, as its position is not checked.
        const std::string key = "|game_duration,";
        const auto at = report.find(key) + key.size();
        return report.substr(at, report.find('|', at) - at);
    }
};

struct DurationCase {
    float seconds;
    const char* text;
};

TEST_F(LevelReportsTest, DurationIsMillisecondsInGeneralFormat) {
    // The text keeps seven significant digits and drops trailing zeros: a sixtieth of a second is
    // 16.666667 ms and becomes "16.66667", while 99.99f, which a float can't hold exactly, still
    // gives "99990".
    const DurationCase cases[] = {
        {12.5f, "12500"},      {0, "0"},         {20, "20000"},    {99.99f, "99990"}, {1 / 60.0f, "16.66667"},
        {3.14159f, "3141.59"}, {0.0005f, "0.5"}, {45.25f, "45250"}};
    for (const DurationCase& c : cases) EXPECT_EQ(ButtonCanvas::formatDuration(c.seconds), c.text) << c.seconds;
}

TEST_F(LevelReportsTest, EveryLoadOfALevelReportsItsStart) {
    loadOneTarget("12");
    EXPECT_EQ(reported("um_plus_game_level"), std::vector<std::string>{levelReport("12", "0", "0")});
    EXPECT_EQ(count("level12_enter"), 1);
    EXPECT_TRUE(log.contains("VESSAMSG VESSAManager adver levelstart level 12"));
    // Checked first, because two null pointers would also satisfy the comparison below.
    ASSERT_NE(canvas().lastingReceiver().get(), nullptr);
    EXPECT_EQ(placement(kLevelEnd)->listener(), canvas().lastingReceiver().get())
        << "the level-end ad loads for the canvas, through the receiver that outlives it";
}

TEST_F(LevelReportsTest, WinningLevel7ReportsItsSuccessOnceLevel8IsRequested) {
    loadOneTarget("7");
    hit(0, 0);
    frames(1);
    ASSERT_TRUE(canvas().win);
    // Taken at the win but compared with a report sent up to 2.5 s later, so the test also
    // requires that the time of the win sequence is not counted.
    const std::string duration = ButtonCanvas::formatDuration(canvas().m_gameSeconds);
    ASSERT_GT(std::stof(duration), 0.0f);
    // Going frame by frame stops the loop in the very frame of the success report. The assertion
    // in the loop shows that level 7 was still the scene before each of those steps.
    for (int i = 0; i < framesFor(2.5) && count("level7_success") == 0; ++i) {
        ASSERT_EQ(scene().name(), "7");
        frames(1);
    }
    ASSERT_EQ(count("level7_success"), 1);
    EXPECT_EQ(scene().name(), "8") << "the success comes in the frame that requested the next level";
    EXPECT_EQ(pref("7"), 1);
    EXPECT_TRUE(log.contains("levelsuccess level 7 duration " + duration + " ifShowAd True"));
    EXPECT_EQ(count("iner_arrive"), 1);
    // Gives level 8 a frame to report its own start, so the list below can fix the whole order:
    // start, success, next start.
    frames(1);
    EXPECT_EQ(reported("um_plus_game_level"),
              (std::vector<std::string>{levelReport("7", "0", "0"), levelReport("7", "1", duration),
                                        levelReport("8", "0", "0")}));
    EXPECT_TRUE(levelReports("-1").empty());
}

// The last level has no next level to request, so its win is stored and leads back to the level
// selection without a success report or a level-end advertisement.
TEST_F(LevelReportsTest, WinningLevel100ReportsNoSuccess) {
    loadOneTarget("100");
    hit(0, 0);
    run(2.2);
    ASSERT_EQ(scene().name(), "LevelSelection");
    EXPECT_EQ(pref("100"), 1);
    EXPECT_EQ(count("level100_success"), 0);
    EXPECT_TRUE(levelReports("1").empty());
    EXPECT_FALSE(log.contains("levelsuccess"));
    EXPECT_EQ(count("iner_arrive"), 0);
}

TEST_F(LevelReportsTest, TheLastAxeClearingTheLastTargetReportsSuccessAndNoFailure) {
    loadOneTarget("2", kTargetZ + 14);  // about a second's flight away
    miss();
    miss();
    AxeController* last = throwAt(0, 0);
    ASSERT_NE(last, nullptr);
    // The axe may be destroyed while the frames run. The weak handle then turns null and ends the
    // loop, where the plain pointer would dangle.
    eng::Weak<AxeController> axe = last->weakSelf();
    ASSERT_TRUE(canvas().axeOver);
    const int flightFrames = [&] {
        int n = 0;
        while (axe.get() && !axe->hit && n < framesFor(2.0)) {
            frames(1);
            ++n;
        }
        return n;
    }();
    // These bounds keep the test meaningful: the axe must still be flying well after the axes ran
    // out, yet land before the two-second wait for the loss is over.
    EXPECT_GT(flightFrames, framesFor(0.7));
    EXPECT_LT(flightFrames, framesFor(1.5));
    ASSERT_TRUE(runUntil([&] { return canvas().win; }, 0.2));
    // Runs past the moment when the loss would have been confirmed, so a wait that the win had not
    // ended would show up as a failure report.
    run(2.1);
    EXPECT_EQ(scene().name(), "3");
    EXPECT_EQ(count("level2_success"), 1);
    EXPECT_TRUE(levelReports("-1").empty());
    EXPECT_EQ(count("level2_fail"), 0);
}

TEST_F(LevelReportsTest, AMissAfterTwentySecondsReportsItsDurationWithTheFailureTwoSecondsLater) {
    loadOneTarget("1");
    miss();
    miss();
    // The clock is a sum of frame steps and may stop a hair below 20. Half a frame of tolerance
    // keeps that from costing an extra frame.
    ASSERT_TRUE(runUntil([&] { return canvas().m_gameSeconds >= 20.0f - fixture::kDt / 2; }, 25));
    miss();
    const float thrownAt = canvas().m_gameSeconds;
    int waited = 0;
    while (levelReports("-1").empty() && waited < framesFor(3)) {
        EXPECT_FALSE(canvas().lose);
        frames(1);
        ++waited;
    }
    ASSERT_EQ(levelReports("-1").size(), 1u);
    EXPECT_GE(waited, framesFor(2.0) - 1);
    EXPECT_LE(waited, framesFor(2.0) + 1);
    EXPECT_TRUE(canvas().lose) << "the loss is set right after its report";
    const std::string duration = durationOf(levelReports("-1")[0]);
    // The report goes out about two seconds after the throw, so a duration taken at that moment
    // would be near 22000. A value near 20000 shows that the time of the last throw is used.
    EXPECT_NEAR(std::stof(duration), 20000.0f, 1000.0f * 2 * fixture::kDt);
    EXPECT_GE(std::stof(duration), thrownAt * 1000.0f - 0.5f);
    EXPECT_LE(std::stof(duration), (thrownAt + fixture::kDt) * 1000.0f + 0.5f) << "to within a frame";
    EXPECT_EQ(levelReports("-1")[0], levelReport("1", "-1", duration));
    EXPECT_EQ(count("level1_fail"), 1);
    EXPECT_TRUE(log.contains("levelfailure level 1 duration " + duration + " ifShowAd False"));
    EXPECT_EQ(count("iner_arrive"), 0) << "no level-end ad after a loss";
    frames(1);
    EXPECT_TRUE(panelShown());
}

TEST_F(LevelReportsTest, ADangerHitReportsTheFailureOnceWhenThePanelShows) {
    loadLevel("5", [](eng::Scene& s) {
        target(s, 2, 4);
        content::addDanger(s, {{0, 0, kTargetZ}, {1.2f, 1.2f, 0.5f}, 1, 1, {}});
    });
    ASSERT_NE(throwAt(0, 0), nullptr);
    ASSERT_TRUE(runUntil([&] { return canvas().lose; }));
    // A danger sets the loss at once, but the report follows with the panel in the next frame,
    // hence the tolerance of one frame when the durations are compared.
    const float hitAt = canvas().m_gameSeconds;
    frames(1);
    EXPECT_TRUE(panelShown());
    ASSERT_EQ(levelReports("-1").size(), 1u);
    const std::string duration = durationOf(levelReports("-1")[0]);
    EXPECT_EQ(levelReports("-1")[0], levelReport("5", "-1", duration)) << "the same report as a loss out of axes";
    EXPECT_NEAR(std::stof(duration), hitAt * 1000.0f, 1000.0f * fixture::kDt + 0.5f) << "the round's time at the hit";
    EXPECT_TRUE(log.contains("levelfailure level 5 duration " + duration + " ifShowAd False"));
    run(3);
    EXPECT_EQ(count("level5_fail"), 1) << "once, however long the panel stays";
    EXPECT_EQ(count("level5_success"), 0);
    EXPECT_EQ(count("iner_arrive"), 0);
}

// Two ways to lose overlap here: the wait after the last axe and the bomb that this axe hits. The
// bomb stands far enough back to be struck during the wait, and the run afterwards passes the
// wait's end, where a second report would appear.
TEST_F(LevelReportsTest, TheLastAxeHittingABombDuringTheWaitReportsOneFailure) {
    loadLevel("5", [](eng::Scene& s) {
        target(s, 2, 4);
        content::addDanger(s, {{0, 0, kTargetZ + 10}, {1.2f, 1.2f, 0.5f}, 1, 1, {}});
    });
    miss();
    miss();
    ASSERT_NE(throwAt(0, 0), nullptr);  // the last axe, towards the far bomb
    ASSERT_TRUE(canvas().axeOver);
    ASSERT_TRUE(runUntil([&] { return canvas().lose; }, 1.5)) << "the bomb comes before the confirmation";
    run(3);
    EXPECT_EQ(count("level5_fail"), 1);
    EXPECT_EQ(levelReports("-1").size(), 1u);
}

TEST_F(LevelReportsTest, ABombHitAfterTheWinReportsNoFailure) {
    loadLevel("3", [](eng::Scene& s) {
        target(s, 0, 0);
        content::addDanger(s, {{2.5f, 0, kTargetZ + 14}, {1.2f, 1.2f, 0.5f}, 1, 1, {}});
    });
    // Both axes are in the air together. The near target is hit first and wins the level, then the
    // bomb still sets the loss flag, so win and lose are both true when the report is due.
    ASSERT_NE(throwAt(2.5f, 0), nullptr);  // the far one, first
    ASSERT_NE(throwAt(0, 0), nullptr);
    ASSERT_TRUE(runUntil([&] { return canvas().win; }));
    ASSERT_TRUE(runUntil([&] { return canvas().lose; }));
    ASSERT_TRUE(runUntil([&] { return count("level3_success") == 1; }, 2.5));
    EXPECT_EQ(count("level3_fail"), 0);
    EXPECT_TRUE(levelReports("-1").empty());
}

TEST_F(LevelReportsTest, RetryReportsANewLevelStart) {
    loadOneTarget("4");
    loseByMisses();
    ASSERT_EQ(count("level4_enter"), 1);
    panelButton("Retry").click();
    frames(2);
    EXPECT_EQ(scene().name(), "4");
    EXPECT_EQ(count("level4_enter"), 2);
    // Both start reports carry a duration of 0, so they are equal and only their number shows the
    // retry.
    EXPECT_EQ(levelReports("0"), (std::vector<std::string>(2, levelReport("4", "0", "0"))));
    EXPECT_EQ(log.count("VESSAMSG VESSAManager adver levelstart level 4"), 2);
}

TEST_F(LevelReportsTest, TheLevelEndAdsFinishStartsTheCoolingTimeAfterItsCanvasIsGone) {
    loadOneTarget("3");  // the shipped pacing shows from level 3 on
    waitForAnswers();
    hit(0, 0);
    ASSERT_TRUE(runUntil([&] { return count("level3_success") == 1; }, 2.5));
    EXPECT_EQ(count("iner_trigger"), 1);
    ASSERT_TRUE(sb::SandboxScreen::fullScreenShowing());
    frames(2);
    ASSERT_EQ(scene().name(), "4");
    ASSERT_TRUE(runUntil([] { return !sb::SandboxScreen::fullScreenShowing(); }, 6));
    run(0.5);  // the network's finish has come in
    EXPECT_TRUE(log.contains("placement levelend_it onAdFinish"));
    // The canvas of level 3 has gone with its scene; the canvas's receiver outlives it and
    // starts the cooling time from the ad's end.
    EXPECT_TRUE(hasLine("VESSAMSG ButtonCanvas adver  onAdFinished 3 levelend_it"));
    EXPECT_TRUE(hasLine("VESSAMSG ButtonCanvas adver  onAdFinished set adfinish time placement levelend_it"));
    EXPECT_EQ(log.count("setAdvertShowCoolingTime "), 2) << "once at the show, once at its end";
    // Level 4 was loaded while the advertisement covered the screen. It must come out of that
    // neither lost nor short of an axe.
    EXPECT_FALSE(canvas().lose);
    EXPECT_EQ(canvas().axes, 3);
    EXPECT_NE(throwAt(-3.5f, -6), nullptr) << "level 4 plays on";
}

}  // namespace
