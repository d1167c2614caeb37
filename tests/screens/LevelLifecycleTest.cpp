// Around the round: the win sequence, restarts, navigation and the full reset.
#include <gtest/gtest.h>
#include "engine/ui/UILayout.h"
#include "game/Fixture.h"
#include "screens/PausePanel.h"
#include "screens/SoundSetting.h"

using namespace fixture;

namespace {

// Tests load a level with one target, bring the round to a win, a loss or a pause through the
// helpers, then let time run and read the scene, the canvas and the preferences. A change of scene
// takes effect at the end of a frame, so checks on it come after at least one more frame. Buttons
// are either clicked directly, when only their action matters, or tapped on the screen, when it
// matters who receives the press.
struct LevelLifecycleTest : LevelTest {
    void SetUp() override {
        LevelTest::SetUp();
        eng::installTapRouting(engine());
    }
    void TearDown() override {
        // The mute belongs to the audio backend and not to the scene, so a test that stops while
        // muted would silence the next one.
        eng::AudioBackend::setMuted(false);
        LevelTest::TearDown();
    }
    // Press and release both arrive before the single frame, so the key is not left held for the
    // next call.
    void key(eng::Key k) {
        engine().input().injectKeyDown(k);
        engine().input().injectKeyUp(k);
        frames(1);
    }
    // A won level is stored as 1 under its own number, so this writes the keys "1", "2" and so on,
    // both ends included.
    void winLevels(int from, int to) {
        for (int n = from; n <= to; ++n) setPref(std::to_string(n), 1);
    }
    /// One target at the centre; a marker object tells a reloaded scene from the old one.
    eng::Scene& loadOneTarget(const std::string& level) {
        loadLevel(level, [](eng::Scene& s) { target(s, 0, 0); });
        // Added after the load and not by the level's own setup, so a reload of the same level
        // comes up without it.
        scene().createObject("Marker");
        return scene();
    }
    // Needed because a restarted level has the same scene name as before.
    bool sameScene() { return scene().find("Marker") != nullptr; }
    // Returns at the start of the win sequence: the win flag is set, but the level is not yet
    // stored. Tests count their times from here.
    void winByThrow() {
        eng::Weak<AxeController> axe = throwAt(0, 0)->weakSelf();
        ASSERT_TRUE(flyUntilHit(axe));
        frames(1);
        ASSERT_TRUE(canvas().win);
    }
    // Throws at a point far from the target at the centre until no axe is left, then allows 2.5 s
    // for the loss to be declared. A refused throw ends the helper instead of looping forever.
    void loseByMisses() {
        while (canvas().axes > 0) ASSERT_NE(throwAt(-3.5f, -6), nullptr);
        ASSERT_TRUE(runUntil([&] { return canvas().lose; }, 2.5));
    }
    // A fatal assertion cannot be used in a function that returns a value, hence EXPECT here; the
    // path has to exist.
    eng::Button& button(const std::string& path) {
        eng::Transform* t = canvas().transform().find(path);
        EXPECT_NE(t, nullptr) << path;
        return *t->gameObject().getComponent<eng::Button>();
    }
    PausePanel& pause() { return *canvas().gameObject().getComponent<PausePanel>(); }
    bool shown(const std::string& path) { return canvas().transform().find(path)->gameObject().activeInHierarchy(); }
};

struct WinCase {
    std::string level;
    std::string next;
};

// The steps add up from the hit: no particles at 0.45 s, particles at 0.55 s, nothing stored at
// 1.90 s, then the win stored and the next scene loaded at 2.00 s. Level 100 has no successor and
// leads to the level selection.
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

TEST_F(LevelLifecycleTest, QuittingDuringTheWinSequenceStoresTheWin) {
    loadOneTarget("7");
    winByThrow();
    // One second falls inside the sequence, after the particles and before the win would be stored
    // at about 2 s.
    run(1.0);
    ASSERT_EQ(pref("7"), 0);
    engine().notifyQuit();  // the window closed, a signal
    EXPECT_EQ(pref("7"), 1);
}

TEST_F(LevelLifecycleTest, EscapeDuringTheWinSequenceLeavesWithoutStoringEvenAsTheGameCloses) {
    loadOneTarget("7");
    winByThrow();
    run(1.0);
    canvas().Back();  // the Escape key's action; the load waits for the frame's end
    // The old scene is still there at this point, so leaving must already have given up the
    // pending win; otherwise the quit would store it, as in the test above.
    engine().notifyQuit();
    EXPECT_EQ(pref("7"), 0);
}

TEST_F(LevelLifecycleTest, TheScoreIsCarriedAcrossAWin) {
    setPref("Score", 40);
    loadOneTarget("7");
    winByThrow();
    // The hit adds its 10 points at once, 40 to 50, without waiting for the sequence to end.
    EXPECT_EQ(pref("Score"), 50);
    // Just past the 2 s after which the next level loads.
    run(2.1);
    ASSERT_EQ(scene().name(), "8");
    frames(1);
    EXPECT_EQ(pref("Score"), 50);
    EXPECT_EQ(canvas().scoreText->text, "50");
}

TEST_F(LevelLifecycleTest, APressTakenByAButtonNeverThrows) {
    loadOneTarget("3");
    eng::Button& pauseButton = button("PauseButton");
    const eng::Vec2 screen{float(engine().settings().screenWidth), float(engine().settings().screenHeight)};
    tapScreen(eng::layoutRect(pauseButton, screen).center());
    EXPECT_TRUE(pause().paused());
    // Level 3 starts with three axes; a press that also reached the game would leave two.
    EXPECT_EQ(canvas().axes, 3);
    EXPECT_TRUE(axes().empty());
    button("PausePanel/Resume").click();
    EXPECT_NE(throwAt(0, 0), nullptr) << "the same tap in the open throws";
}

TEST_F(LevelLifecycleTest, TheHudIsInertUnderTheLosePanel) {
    setPref("Score", 40);
    loadOneTarget("3");
    loseByMisses();
    run(1.0);  // the panel is in place
    const eng::Vec2 screen{float(engine().settings().screenWidth), float(engine().settings().screenHeight)};
    EXPECT_FALSE(shown("PauseButton"));
    // Axes from the misses may still be in the scene, so the count is compared with this one and
    // not with zero.
    const std::size_t thrown = axes().size();
    for (eng::Vec2 at : {eng::Vec2{44, screen.y - 48}, eng::Vec2{screen.x * 0.5f, 60}, eng::Vec2{30, 400}}) {
        tapScreen(at);
        EXPECT_FALSE(pause().paused());
        EXPECT_TRUE(canvas().lose);
        EXPECT_EQ(axes().size(), thrown) << "a tap through the panel threw";
        EXPECT_EQ(scene().name(), "3");
    }
    EXPECT_EQ(pref("Score"), 40);
    // The panel's own Retry is the one restart there is: the score goes to 0.
    tapScreen(eng::layoutRect(button("LosePanel/Retry"), screen).center());
    // Two frames let the tap be handled and the reload it asks for take place.
    frames(2);
    EXPECT_EQ(pref("Score"), 0);
    EXPECT_FALSE(sameScene());
}

TEST_F(LevelLifecycleTest, RetryZeroesTheScoreAndReloads) {
    setPref("Score", 40);
    loadOneTarget("4");
    loseByMisses();
    canvas().FailRestart();
    // The panel goes at once, while the score and the new scene are checked two frames later.
    EXPECT_FALSE(canvas().losePanel->activeSelf());
    frames(2);
    EXPECT_EQ(pref("Score"), 0);
    EXPECT_EQ(scene().name(), "4");
    EXPECT_FALSE(sameScene());
    EXPECT_EQ(canvas().axes, 3);
}

TEST_F(LevelLifecycleTest, RestartFromThePausePanelReloadsAndKeepsTheScore) {
    setPref("Score", 40);
    loadOneTarget("4");
    button("PauseButton").click();
    ASSERT_TRUE(shown("PausePanel"));
    button("PausePanel/Restart").click();
    frames(2);
    // Unlike Retry after a loss, a restart from the pause panel leaves the score at 40.
    EXPECT_EQ(pref("Score"), 40);
    EXPECT_EQ(scene().name(), "4");
    EXPECT_FALSE(sameScene());
    // The pause had stopped the clock; the reloaded level must not start frozen.
    EXPECT_EQ(engine().timeScale, 1.0f);
}

TEST_F(LevelLifecycleTest, ResetAllClearsBothScoresOnlyAfterItsQuestion) {
    setPref("Score", 40);
    setPref("BestScore", 90);
    setPref("1", 1);
    setPref("2", 1);
    loadOneTarget("3");
    button("PauseButton").click();
    button("PausePanel/ResetAll").click();
    ASSERT_TRUE(shown("PausePanel/ConfirmReset"));
    button("PausePanel/ConfirmReset/No").click();
    EXPECT_FALSE(shown("PausePanel/ConfirmReset"));
    EXPECT_EQ(pref("Score"), 40) << "asked, not yet answered";
    EXPECT_EQ(pref("BestScore"), 90);
    button("PausePanel/ResetAll").click();
    button("PausePanel/ConfirmReset/Yes").click();
    frames(2);
    EXPECT_EQ(pref("Score"), 0);
    EXPECT_EQ(pref("BestScore"), 0);
    // The reset touches the scores only: won levels stay won, and the scene is not reloaded.
    EXPECT_EQ(pref("1"), 1);
    EXPECT_EQ(pref("2"), 1);
    EXPECT_TRUE(sameScene());
    EXPECT_EQ(canvas().bestScoreText->text.back(), '0');
}

TEST_F(LevelLifecycleTest, LevelSelectionFromThePausePanel) {
    loadOneTarget("3");
    button("PauseButton").click();
    button("PausePanel/LevelSelection").click();
    frames(1);
    EXPECT_EQ(scene().name(), "LevelSelection");
    EXPECT_EQ(engine().timeScale, 1.0f);
}

// Three ways into the pause run one after another in the same round, so each must leave it fit for
// the next. The timer is read once the pause holds, must be unchanged after 1 s, and must grow
// again after resuming.
TEST_F(LevelLifecycleTest, PauseStopsTheRoundAndResumes) {
    loadOneTarget("3");
    run(0.5);
    const float seconds = canvas().m_gameSeconds;
    struct Way {
        const char* name;
        std::function<void(LevelLifecycleTest&)> pause, resume;
    };
    const Way ways[] = {
        {"key P", [](LevelLifecycleTest& t) { t.key(eng::Key::P); }, [](LevelLifecycleTest& t) { t.key(eng::Key::P); }},
        {"buttons", [](LevelLifecycleTest& t) { t.button("PauseButton").click(); },
         [](LevelLifecycleTest& t) { t.button("PausePanel/Resume").click(); }},
        {"focus lost",
         [](LevelLifecycleTest& t) {
             // Losing the focus pauses, but this case resumes with P, as a player would after
             // coming back.
             t.engine().input().injectFocusLost();
             t.frames(1);
         },
         [](LevelLifecycleTest& t) { t.key(eng::Key::P); }},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        w.pause(*this);
        EXPECT_TRUE(pause().paused());
        EXPECT_TRUE(shown("PausePanel"));
        EXPECT_FALSE(shown("PauseButton"));
        const float at = canvas().m_gameSeconds;
        run(1.0);
        EXPECT_FLOAT_EQ(canvas().m_gameSeconds, at) << "the timer stands still";
        EXPECT_EQ(throwAt(0, 0), nullptr) << "the panel takes the tap";
        w.resume(*this);
        EXPECT_FALSE(pause().paused());
        EXPECT_FALSE(shown("PausePanel"));
        run(0.5);
        EXPECT_GT(canvas().m_gameSeconds, at);
    }
    EXPECT_GT(canvas().m_gameSeconds, seconds);
    // Three taps were tried during the pauses, and none of them cost an axe.
    EXPECT_EQ(canvas().axes, 3);
}

TEST_F(LevelLifecycleTest, StaysPausedWhenSomethingElseLetsTheTimeRun) {
    loadOneTarget("3");
    key(eng::Key::P);
    engine().timeScale = 1.0f;  // a full-screen ad closing over the pause panel
    frames(1);
    // Read after a whole frame, so that whatever ran before the pause took hold again is not
    // counted.
    const float at = canvas().m_gameSeconds;
    run(0.5);
    EXPECT_FLOAT_EQ(canvas().m_gameSeconds, at);
    EXPECT_TRUE(pause().paused());
}

TEST_F(LevelLifecycleTest, NoPauseOnceTheRoundIsOver) {
    loadOneTarget("3");
    loseByMisses();
    // Both the key and the lost focus are tried, since each can pause a round that is still going.
    key(eng::Key::P);
    engine().input().injectFocusLost();
    frames(1);
    EXPECT_FALSE(pause().paused());
    EXPECT_FALSE(shown("PausePanel"));
    EXPECT_FALSE(shown("PauseButton"));
}

TEST_F(LevelLifecycleTest, SoundSwitchIsKeptAndKeyMWorksAtAnyTime) {
    loadOneTarget("3");
    ASSERT_TRUE(SoundSetting::on());
    key(eng::Key::M);
    EXPECT_FALSE(SoundSetting::on());
    EXPECT_TRUE(eng::AudioBackend::muted());
    // The key holds 1 for sound off, so a missing key, read as 0, means sound on.
    EXPECT_EQ(eng::Preferences::shared().getInt(SoundSetting::KEY, 0), 1);
    button("PauseButton").click();
    auto* label = canvas().transform().find("PausePanel/Sound/Text")->gameObject().getComponent<eng::TextWidget>();
    EXPECT_EQ(label->text, "Sound: off");
    button("PausePanel/Sound").click();
    EXPECT_TRUE(SoundSetting::on());
    EXPECT_FALSE(eng::AudioBackend::muted());
    // The same label object is read again: it must change while the panel stays open.
    EXPECT_EQ(label->text, "Sound: on");
    // The level selection's keys and the game's own keys never meet the setting's key.
    winLevels(1, 100);
    setPref("Score", 5);
    setPref("BestScore", 5);
    // The switch is on again, so its key must still read 0 after keys "1" to "100" and both scores
    // were written.
    EXPECT_EQ(eng::Preferences::shared().getInt(SoundSetting::KEY, 0), 0);
}

// A name for the trace and the steps that bring a freshly loaded level into the state in which
// Escape is pressed.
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
        // The cases share one store, so each starts from an empty one.
        eng::Preferences::shared().deleteAll();
        loadOneTarget("6");
        c.before(*this);
        engine().input().injectKeyDown(eng::Key::Escape);
        frames(1);
        EXPECT_EQ(scene().name(), "LevelSelection");
        EXPECT_EQ(pref("6"), 0);  // leaving during the win sequence stores nothing
        // Longer than the 2 s win sequence: a sequence that had survived the exit would load level
        // 7 in this time.
        run(2.5);
        EXPECT_EQ(scene().name(), "LevelSelection");
    }
}

}  // namespace
