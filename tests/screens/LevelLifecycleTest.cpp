// Around the round: the win sequence, restarts, navigation and the full reset.
#include <gtest/gtest.h>
#include "game/Fixture.h"

using namespace fixture;

namespace {

struct LevelLifecycleTest : LevelTest {
    /// One target at the centre; a marker object tells a reloaded scene from the old one.
    eng::Scene& loadOneTarget(const std::string& level) {
        loadLevel(level, [](eng::Scene& s) { target(s, 0, 0); });
        scene().createObject("Marker");
        return scene();
    }
    bool sameScene() { return scene().find("Marker") != nullptr; }
    void winByThrow() {
        eng::Weak<AxeController> axe = throwAt(0, 0)->weakSelf();
        ASSERT_TRUE(flyUntilHit(axe));
        frames(1);
        ASSERT_TRUE(canvas().win);
    }
    void loseByMisses() {
        while (canvas().axes > 0) ASSERT_NE(throwAt(-3.5f, -6), nullptr);
        ASSERT_TRUE(runUntil([&] { return canvas().lose; }, 2.5));
    }
    eng::Button& button(const std::string& name) {
        return *canvas().transform().find(name)->gameObject().getComponent<eng::Button>();
    }
};

struct WinCase {
    std::string level;
    std::string next;
};

TEST_F(LevelLifecycleTest, WinStoresTheLevelAndMovesOn) {
    for (const WinCase& c : {WinCase{"7", "8"}, WinCase{"1", "2"}, WinCase{"100", "LevelSelection"}}) {
        SCOPED_TRACE(c.level);
        loadOneTarget(c.level);
        winByThrow();
        run(0.45);
        EXPECT_EQ(scene().find("WinParticles"), nullptr);
        run(0.1);
        EXPECT_NE(scene().find("WinParticles"), nullptr);
        run(1.35);
        EXPECT_EQ(pref(c.level), 0);
        EXPECT_TRUE(sameScene());
        run(0.1);
        EXPECT_EQ(pref(c.level), 1);
        EXPECT_EQ(scene().name(), c.next);
    }
}

TEST_F(LevelLifecycleTest, RetryZeroesTheScoreAndReloads) {
    setPref("Score", 40);
    loadOneTarget("4");
    loseByMisses();
    canvas().FailRestart();
    EXPECT_FALSE(canvas().losePanel->activeSelf());
    frames(2);
    EXPECT_EQ(pref("Score"), 0);
    EXPECT_EQ(scene().name(), "4");
    EXPECT_FALSE(sameScene());
    EXPECT_EQ(canvas().axes, 3);
}

TEST_F(LevelLifecycleTest, RestartReloadsAndKeepsTheScore) {
    setPref("Score", 40);
    loadOneTarget("4");
    loseByMisses();
    button("Restart").click();
    frames(2);
    EXPECT_EQ(pref("Score"), 40);
    EXPECT_EQ(scene().name(), "4");
    EXPECT_FALSE(sameScene());
    EXPECT_FALSE(canvas().lose);
}

TEST_F(LevelLifecycleTest, ResetAllClearsBothScoresOnly) {
    setPref("Score", 40);
    setPref("BestScore", 90);
    setPref("1", 1);
    setPref("2", 1);
    loadOneTarget("3");
    button("ResetAll").click();
    frames(2);
    EXPECT_EQ(pref("Score"), 0);
    EXPECT_EQ(pref("BestScore"), 0);
    EXPECT_EQ(pref("1"), 1);
    EXPECT_EQ(pref("2"), 1);
    EXPECT_TRUE(sameScene());
    EXPECT_EQ(canvas().bestScoreText->text.back(), '0');
}

TEST_F(LevelLifecycleTest, LevelSelectionButton) {
    loadOneTarget("3");
    button("LevelSelection").click();
    frames(1);
    EXPECT_EQ(scene().name(), "LevelSelection");
}

struct BackCase {
    const char* name;
    std::function<void(LevelLifecycleTest&)> before;
};

TEST_F(LevelLifecycleTest, BackKeyLeavesForTheLevelSelectionAtAnyTime) {
    const BackCase cases[] = {
        {"playing", [](LevelLifecycleTest&) {}},
        {"during the win sequence",
         [](LevelLifecycleTest& t) {
             t.winByThrow();
             t.run(1.0);
         }},
        {"behind the lose panel", [](LevelLifecycleTest& t) { t.loseByMisses(); }},
    };
    for (const BackCase& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Preferences::shared().deleteAll();
        loadOneTarget("6");
        c.before(*this);
        engine().input().injectKeyDown(eng::Key::Escape);
        frames(1);
        EXPECT_EQ(scene().name(), "LevelSelection");
        EXPECT_EQ(pref("6"), 0);  // leaving during the win sequence stores nothing
        run(2.5);
        EXPECT_EQ(scene().name(), "LevelSelection");
    }
}

}  // namespace
