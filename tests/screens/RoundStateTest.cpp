// The round on the in-game canvas: axe budget and icons, win and loss, timer, score texts.
#include <gtest/gtest.h>
#include "game/Fixture.h"
#include "service/VESSALocalization.h"

using namespace fixture;

namespace {

// Plays short rounds and checks what the in-game canvas keeps of them: the axes and their icons,
// the win and lose flags, the timer and the score texts. Apart from the timer format cases, each
// test builds a level from a layout callback and reads the canvas as it stands or after throws and
// idle frames. A hit on a danger object loses at once, while a spent last axe is confirmed as a
// loss two seconds later, unless the round is won first. A win leads on to the next level, which
// replaces the scene and its canvas.
struct RoundStateTest : LevelTest {
    eng::GameObject& icon(int i) { return canvas().axesParent->transform().child(i)->gameObject(); }
    eng::Color iconColor(int i) { return icon(i).getComponent<eng::ImageWidget>()->color; }
    int iconCount() { return canvas().axesParent->transform().childCount(); }
    /// A throw into empty space (no target there).
    void miss() { ASSERT_NE(throwAt(-3.5f, -6), nullptr); }
};

struct BudgetCase {
    const char* name;
    std::function<void(eng::Scene&)> layout;
    int axes;
};

// The budget is two more than the round needs: three targets give 5, one gives 3, and the boss
// that needs 4 gives 6. The row holds one icon per axe.
TEST_F(RoundStateTest, AxeBudgetAndIconRow) {
    const BudgetCase cases[] = {
        {"three targets",
         [](eng::Scene& s) {
             target(s, 0, 0);
             target(s, 2, 3);
             target(s, -2, 3);
         },
         5},
        {"one target", [](eng::Scene& s) { target(s, 0, 0); }, 3},
        {"boss needing 4",
         [](eng::Scene& s) {
             content::addBoss(s, {{0, 0, kTargetZ}, {2, 2, 0.6f}, 2, 2, {}}, 3, 1, 4);
         },
         6},
    };
    for (const BudgetCase& c : cases) {
        SCOPED_TRACE(c.name);
        loadLevel("1", c.layout);
        EXPECT_EQ(canvas().axes, c.axes);
        EXPECT_EQ(iconCount(), c.axes);
        EXPECT_EQ(iconColor(0), eng::Color::white());
        for (int i = 1; i < c.axes; ++i) EXPECT_NE(iconColor(i), canvas().disabledColor);
    }
}

TEST_F(RoundStateTest, IconsAreSpentFromTheEndAndTheLastTapEndsTheThrows) {
    loadLevel("1", [](eng::Scene& s) {
        target(s, 0, 5);
        target(s, 2, 5);
        target(s, -2, 5);
    });
    ButtonCanvas& bc = canvas();
    ASSERT_EQ(bc.axes, 5);
    for (int tap = 1; tap <= 5; ++tap) {
        SCOPED_TRACE(tap);
        miss();
        EXPECT_EQ(bc.axes, 5 - tap);
        // After the second throw, for example, 3 axes are left, so icons 3 and 4 carry the spent
        // colour and icons 0 to 2 do not.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(iconColor(i) == bc.disabledColor, i >= 5 - tap) << "icon " << i;
        EXPECT_EQ(bc.axeOver, tap == 5);
    }
    EXPECT_EQ(throwAt(-3.5f, -6), nullptr);
    EXPECT_EQ(axes().size(), 5u);
    EXPECT_EQ(bc.axes, 0);
}

TEST_F(RoundStateTest, LastAxeThatClearsTheLastTargetWinsWithNoLoss) {
    loadLevel("1", [](eng::Scene& s) { target(s, 0, 0); });
    miss();
    miss();
    eng::Weak<AxeController> last = throwAt(0, 0)->weakSelf();
    ButtonCanvas& bc = canvas();
    // axeOver is set by the throw itself, while the axe is still in the air, so the loss is
    // already pending when the hit wins the round.
    EXPECT_TRUE(bc.axeOver);
    ASSERT_TRUE(runUntil([&] { return bc.win; }, 2.0));
    EXPECT_FALSE(bc.lose);
    EXPECT_FALSE(bc.m_ifGameElapse);
    // The pending loss confirmations all end without effect; the win sequence moves on.
    for (int i = 0; i < framesFor(1.9); ++i) {
        frames(1);
        ASSERT_FALSE(bc.lose);
        ASSERT_FALSE(bc.losePanel->activeSelf());
    }
    // Brings the time since the win to 2.1 s, past the change of level. `bc` belongs to the old
    // scene and must not be used from here on.
    run(0.2);
    EXPECT_EQ(scene().name(), "2");
}

TEST_F(RoundStateTest, MissedLastAxeLosesTwoSecondsLater) {
    loadLevel("1", [](eng::Scene& s) { target(s, 0, 0); });
    miss();
    miss();
    miss();
    ButtonCanvas& bc = canvas();
    EXPECT_EQ(bc.axes, 0);
    int waited = 0;
    // Steps single frames to find the one on which the loss comes; the limit of 200 ends the loop
    // if it does not.
    while (!bc.lose && waited < 200) {
        frames(1);
        ++waited;
        if (!bc.lose) {
            EXPECT_FALSE(bc.losePanel->activeSelf());
        }
    }
    EXPECT_GE(waited, framesFor(2.0));
    EXPECT_LE(waited, framesFor(2.0) + 1);
    EXPECT_FALSE(bc.win);
    frames(1);
    EXPECT_TRUE(bc.losePanel->activeSelf());
    EXPECT_FALSE(bc.m_ifGameElapse);
}

// Two digits stand on either side of the point, filled with zeros: 3.5 gives 03.50 and 9.994 gives
// 09.99.
TEST_F(RoundStateTest, TimerFormatCases) {
    const std::pair<float, const char*> cases[] = {
        {0, "00.00"}, {3.5f, "03.50"}, {9.994f, "09.99"}, {12.5f, "12.50"}, {99.99f, "99.99"}};
    for (auto [seconds, text] : cases) EXPECT_EQ(ButtonCanvas::formatGameTime(seconds), text) << seconds;
}

TEST_F(RoundStateTest, TimerCountsGameTimeUpToItsCap) {
    loadLevel("1", [](eng::Scene& s) { target(s, 0, 0); });
    ButtonCanvas& bc = canvas();
    eng::TextWidget* timer = bc.m_gameTimer.get();
    ASSERT_NE(timer, nullptr);
    run(3.5 - kDt);  // the first frame of the level counted too
    EXPECT_EQ(timer->text, "03.50");
    // With the 3.5 s already played this would reach 103.5, so the timer has to stop at its cap of
    // 99.99. The flag checked last stays true: reaching the cap does not end the round.
    run(100);
    EXPECT_FLOAT_EQ(bc.m_gameSeconds, 99.99f);
    EXPECT_EQ(timer->text, "99.99");
    EXPECT_TRUE(bc.m_ifGameElapse);
}

TEST_F(RoundStateTest, BestScoreRisesAsSoonAsTheScorePassesIt) {
    // 15 lies between the scores after one hit, 10, and after two, 20, so the first hit leaves the
    // best score alone and the second lifts it to 20. The third target keeps the round from being
    // won.
    setPref("BestScore", 15);
    loadLevel("1", [](eng::Scene& s) {
        target(s, -1.5f, 0);
        target(s, 1.5f, 0);
        target(s, 0, 4);
    });
    eng::Weak<AxeController> first = throwAt(-1.5f, 0)->weakSelf();
    ASSERT_TRUE(flyUntilHit(first));
    EXPECT_EQ(pref("Score"), 10);
    EXPECT_EQ(pref("BestScore"), 15);
    eng::Weak<AxeController> second = throwAt(1.5f, 0)->weakSelf();
    ASSERT_TRUE(flyUntilHit(second));
    EXPECT_EQ(pref("Score"), 20);
    EXPECT_EQ(pref("BestScore"), 20);
    EXPECT_FALSE(canvas().win);  // still playing
}

TEST_F(RoundStateTest, DangerHitShowsThePanelWithTheTimerRunning) {
    loadLevel("1", [](eng::Scene& s) {
        target(s, 2, 4);
        content::addDanger(s, {{0, 0, kTargetZ}, {1.2f, 1.2f, 0.5f}, 1, 1, {}});
    });
    ButtonCanvas& bc = canvas();
    eng::Weak<AxeController> axe = throwAt(0, 0)->weakSelf();
    ASSERT_TRUE(flyUntilHit(axe));
    EXPECT_TRUE(bc.lose);
    frames(1);
    EXPECT_TRUE(bc.losePanel->activeSelf());
    // Unlike the loss by a missed last axe, which clears m_ifGameElapse, a danger hit leaves the
    // timer running while the panel is up.
    const float t = bc.m_gameSeconds;
    run(1);
    EXPECT_NEAR(bc.m_gameSeconds, t + 1.0f, 1e-3f);
    EXPECT_FALSE(bc.win);
}

TEST_F(RoundStateTest, DangerHitAfterTheWinShowsThePanelAndTheWinGoesOn) {
    loadLevel("3", [](eng::Scene& s) {
        target(s, 0, 0);
        // Set 14 units further back: its axe is thrown first but arrives after the near target has
        // been hit, so the loss falls into the win sequence.
        content::addDanger(s, {{2.5f, 0, kTargetZ + 14}, {1.2f, 1.2f, 0.5f}, 1, 1, {}});
    });
    ButtonCanvas& bc = canvas();
    ASSERT_NE(throwAt(2.5f, 0), nullptr);  // the far one, first
    ASSERT_NE(throwAt(0, 0), nullptr);
    ASSERT_TRUE(runUntil([&] { return bc.win; }));
    EXPECT_FALSE(bc.lose);
    ASSERT_TRUE(runUntil([&] { return bc.lose; }));
    EXPECT_TRUE(bc.win);
    frames(1);
    EXPECT_TRUE(bc.losePanel->activeSelf());
    run(2);
    EXPECT_EQ(scene().name(), "4");
    EXPECT_EQ(pref("3"), 1);
}

TEST_F(RoundStateTest, TextsFollowTheStoredValues) {
    setPref("Score", 30);
    setPref("BestScore", 70);
    loadLevel("12", [](eng::Scene& s) { target(s, 0, 0); });
    ButtonCanvas& bc = canvas();
    EXPECT_EQ(bc.m_level, 12);
    EXPECT_EQ(bc.scoreText->text, "30");
    EXPECT_EQ(bc.bestScoreText->text, Vessa::VESSALocalization::getString("bestscore") + " 70");
    EXPECT_EQ(bc.levelNumber->text, Vessa::VESSALocalization::getString("level") + " 12");
    setPref("Score", 45);
    frames(1);
    EXPECT_EQ(bc.scoreText->text, "45");
    // Unchanged values are shown from what the canvas keeps: its frames read no stored value.
    const std::uint64_t reads = eng::Preferences::reads();
    frames(30);
    EXPECT_EQ(eng::Preferences::reads(), reads);
    EXPECT_EQ(bc.scoreText->text, "45");
}

TEST_F(RoundStateTest, BossBarShowsWhileTheBossStands) {
    loadLevel("5", [](eng::Scene& s) { content::addBoss(s, {{0, 0, kTargetZ}, {2, 2, 0.6f}, 2, 2, {}}, 3, 1, 4); });
    eng::Slider& bar = *canvas().bossSlider.get();
    EXPECT_TRUE(bar.gameObject().activeSelf());
    // The bar's value is 3, the first of the boss's numbers, and not the 4 axes it needs.
    EXPECT_FLOAT_EQ(bar.value(), 3);
}

}  // namespace
