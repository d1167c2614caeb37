// The level selection: buttons locked and unlocked by the saved progress on every frame,
// the developer keys, quitting, the about panel without sharing and opening a level.
#include <functional>
#include <set>
#include <string>
#include "MenuFixture.h"
#include "content/AxeKinds.h"
#include "content/MenuScenes.h"
#include "screens/LSCanvas.h"
#include "screens/LevelNumber.h"
#include "service/VESSAReport.h"
#include "service/VessaAbout.h"

using namespace menutest;

namespace {

// Helpers that read a level button's state from its widgets, so that the tests judge what a player
// sees and not only what is stored. Levels are named by their number from 1 to 100 throughout.
struct LevelSelectionTest : MenuTest {
    LSCanvas& ls() { return *object("LSCanvas").getComponent<LSCanvas>(); }
    // Levels count from 1 and the list from 0, so level 1 is entry 0 and level 100 is entry 99. A
    // number outside that range throws from at().
    eng::GameObject& levelObject(int level) { return *ls().allLevels.at(std::size_t(level - 1)).get(); }
    eng::Button& levelButton(int level) { return *levelObject(level).getComponent<eng::Button>(); }
    eng::TextWidget& label(int level) { return *levelObject(level).getComponentInChildren<eng::TextWidget>(true); }
    bool unlocked(int level) {
        eng::GameObject& o = levelObject(level);
        return o.getComponent<eng::Button>()->interactable &&
               o.getComponent<eng::ImageWidget>()->picture == ls().unlocked && label(level).isEnabled();
    }
    // Not simply the opposite of unlocked(): a button with only some of its three signs changed is
    // neither, and unlockedLevels() reports it as an error.
    bool locked(int level) {
        eng::GameObject& o = levelObject(level);
        return !o.getComponent<eng::Button>()->interactable &&
               o.getComponent<eng::ImageWidget>()->picture == ls().locked && !label(level).isEnabled();
    }
    /// The levels whose buttons are unlocked; every other button must be locked.
    std::set<int> unlockedLevels() {
        std::set<int> out;
        for (int n = 1; n <= 100; ++n) {
            if (unlocked(n))
                out.insert(n);
            else
                EXPECT_TRUE(locked(n)) << "level " << n << " neither locked nor unlocked";
        }
        return out;
    }
    content::LevelPages& pages() { return *object("LSCanvas").getComponent<content::LevelPages>(); }
    Vessa::VessaAbout& about() { return *object("AboutPanel").getComponent<Vessa::VessaAbout>(); }
    // The key stays down until release() is called, so a test can hold it for several frames or
    // across a change of scene. The frame lets the scene see the press.
    void press(eng::Key k) {
        engine().input().injectKeyDown(k);
        frames(1);
    }
    void release(eng::Key k) {
        engine().input().injectKeyUp(k);
        frames(1);
    }
};

TEST_F(LevelSelectionTest, StartTextsAndAHundredNumberedButtons) {
    load("LevelSelection");
    // Must hold before the loop below, as label() looks its button up in this list.
    ASSERT_EQ(ls().allLevels.size(), 100u);
    EXPECT_EQ(ls().title->text, "Select Level");
    EXPECT_EQ(object("About/Text").getComponent<eng::TextWidget>()->text, "About");
    // If both pictures were the same, the picture checks in unlocked() and locked() would tell
    // nothing apart.
    EXPECT_NE(ls().unlocked, ls().locked);
    for (int n = 1; n <= 100; ++n) EXPECT_EQ(label(n).text, std::to_string(n));
}

// A saved state, written into an emptied store before the scene loads, and the exact set of levels
// that must then be open.
struct ProgressCase {
    const char* name;
    std::function<void(LevelSelectionTest&)> progress;
    std::set<int> unlocked;
};

TEST_F(LevelSelectionTest, ButtonsFollowTheLevelBefore) {
    // Level n is open when the value stored under n - 1 is 1. So a win of level 5 alone opens 6
    // but not 2 to 5, and a win of level 100 opens nothing more. Level 1 depends on the key "0",
    // which loading the scene sets to 1.
    const ProgressCase cases[] = {
        {"fresh install", [](LevelSelectionTest&) {}, {1}},
        {"levels 1 to 3 won", [](LevelSelectionTest& t) { t.winLevels(1, 3); }, {1, 2, 3, 4}},
        {"level 5 won alone", [](LevelSelectionTest& t) { t.setPref("5", 1); }, {1, 6}},
        {"level 100 won alone", [](LevelSelectionTest& t) { t.setPref("100", 1); }, {1}},
        {"another value leaves the button as built", [](LevelSelectionTest& t) { t.setPref("1", 2); }, {1}},
        {"every level won", [](LevelSelectionTest& t) { t.winLevels(1, 99); },
         [] {
             std::set<int> all;
             for (int n = 1; n <= 100; ++n) all.insert(n);
             return all;
         }()},
    };
    for (const ProgressCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the wins of one case would open levels in the next.
        eng::Preferences::shared().deleteAll();
        c.progress(*this);
        load("LevelSelection");
        EXPECT_EQ(pref("0"), 1);
        EXPECT_EQ(unlockedLevels(), c.unlocked);
    }
}

TEST_F(LevelSelectionTest, ChangesShowInTheNextFrameAndOtherValuesKeepTheState) {
    load("LevelSelection");
    setPref("1", 1);
    frames(1);
    EXPECT_TRUE(unlocked(2));
    setPref("1", 7);  // neither won nor not: the button stays as it is
    frames(1);
    EXPECT_TRUE(unlocked(2));
    EXPECT_EQ(label(2).text, "2");
    setPref("1", 0);
    frames(1);
    EXPECT_TRUE(locked(2));
    // Unchanged values: the buttons stay as they are and the frames read nothing stored.
    const std::uint64_t reads = eng::Preferences::reads();
    frames(30);
    EXPECT_EQ(eng::Preferences::reads(), reads);
    EXPECT_TRUE(locked(2));
}

TEST_F(LevelSelectionTest, KeyUUnlocksEveryButtonFromTheNextFrameInDebugModeOnly) {
    ASSERT_TRUE(Vessa::VESSAManager::readGbConfig(std::string(R"({"debug": false})")));
    load("LevelSelection");
    press(eng::Key::U);
    EXPECT_EQ(pref("1"), 0) << "a stray U on a player's keyboard";
    // The configuration is read again while the scene is open, so the key has to follow the
    // current debug setting and not the one at load time.
    ASSERT_TRUE(Vessa::VESSAManager::readGbConfig(std::string(R"({"debug": true})")));
    press(eng::Key::U);
    for (int n = 1; n <= 100; ++n) EXPECT_EQ(pref(std::to_string(n)), 1) << n;
    EXPECT_TRUE(locked(2));  // the check of that frame ran before the key
    frames(1);
    EXPECT_EQ(unlockedLevels().size(), 100u);
}

TEST_F(LevelSelectionTest, KeyDDeletesEveryStoredValueAndLocksLevelOneInDebugModeOnly) {
    winLevels(1, 3);
    // A score and a string are stored beside the won levels to show that D empties the whole store
    // and not only the level keys.
    setPref("BestScore", 50);
    eng::Preferences::shared().setString("gbconfig", "{}");
    ASSERT_TRUE(Vessa::VESSAManager::readGbConfig(std::string(R"({"debug": false})")));
    load("LevelSelection");
    press(eng::Key::D);
    EXPECT_EQ(pref("BestScore"), 50) << "a stray D on a player's keyboard";
    EXPECT_EQ(unlockedLevels(), (std::set<int>{1, 2, 3, 4}));

    ASSERT_TRUE(Vessa::VESSAManager::readGbConfig(std::string(R"({"debug": true})")));
    ASSERT_TRUE(unlocked(1));
    press(eng::Key::D);
    EXPECT_TRUE(eng::Preferences::shared().all().empty());
    EXPECT_TRUE(unlocked(1));
    // The deletion took the key "0" along with the rest, so the next check finds even level 1
    // closed. It stays so until the scene is loaded again and writes that key.
    frames(1);
    EXPECT_TRUE(locked(1));
    EXPECT_TRUE(unlockedLevels().empty());
    // The next start of the level selection unlocks level 1 again.
    load("LevelSelection");
    EXPECT_EQ(unlockedLevels(), std::set<int>{1});
}

TEST_F(LevelSelectionTest, TheReleaseOfTheBackKeyPressedInALevelDoesNotQuit) {
    load("3");
    // The key goes down in level 3 and comes up in the level selection. A release alone must not
    // quit there, or leaving a level would close the game. Only a press and release that both
    // happen in the level selection do.
    press(eng::Key::Escape);  // in the level: back to the level selection
    frames(1);
    ASSERT_EQ(sceneName(), "LevelSelection");
    release(eng::Key::Escape);
    EXPECT_FALSE(engine().quitRequested());
    press(eng::Key::Escape);
    release(eng::Key::Escape);
    EXPECT_TRUE(engine().quitRequested());
}

TEST_F(LevelSelectionTest, BackKeyQuitsOnReleaseNotOnPress) {
    load("LevelSelection");
    press(eng::Key::Escape);
    frames(3);  // held down
    EXPECT_FALSE(engine().quitRequested());
    release(eng::Key::Escape);
    EXPECT_TRUE(engine().quitRequested());
}

struct QuitCase {
    const char* name;
    // A pointer to the member function, so that one loop can call each handler on the freshly
    // loaded canvas.
    void (LSCanvas::*op)();
    bool quits;
};

TEST_F(LevelSelectionTest, BackAndExitConfirmQuitExitCancelDoesNothing) {
    const QuitCase cases[] = {
        {"Back", &LSCanvas::Back, true},
        {"onExitConfirm", &LSCanvas::onExitConfirm, true},
        {"onExitCancel", &LSCanvas::onExitCancel, false},
    };
    for (const QuitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh start for each case, because a quit request left over from the first two would
        // make the cancel case fail.
        startApp();
        load("LevelSelection");
        (ls().*c.op)();
        EXPECT_EQ(engine().quitRequested(), c.quits);
        EXPECT_EQ(sceneName(), "LevelSelection");
    }
}

TEST_F(LevelSelectionTest, WonAndBossLevelsAreMarkedAndAPagerButtonLeadingNowhereIsOff) {
    winLevels(1, 3);
    load("LevelSelection");
    for (int n = 1; n <= 100; ++n) {
        eng::Transform* done = levelObject(n).transform().find("Done");
        ASSERT_NE(done, nullptr) << n;
        // Every tile has a "Done" child and only its active state changes, while "Boss" exists on
        // every tenth tile alone: 10, 20 and so on up to 100.
        EXPECT_EQ(done->gameObject().activeSelf(), n <= 3) << n;
        EXPECT_EQ(levelObject(n).transform().find("Boss") != nullptr, n % 10 == 0) << n;
    }
    setPref("4", 1);
    frames(1);
    EXPECT_TRUE(levelObject(4).transform().find("Done")->gameObject().activeSelf()) << "follows the progress";

    eng::Button& prev = button("PrevPage");
    eng::Button& next = button("NextPage");
    pages().show(0);
    EXPECT_FALSE(prev.interactable);
    EXPECT_TRUE(next.interactable);
    // Copied while the button is on, because the same button is greyed further down and is then
    // compared with this colour.
    const eng::Color on = next.gameObject().getComponent<eng::ImageWidget>()->color;
    EXPECT_NE(prev.gameObject().getComponent<eng::ImageWidget>()->color.r, on.r) << "greyed, not only inert";
    pages().show(pages().pages.size() - 1);
    EXPECT_FALSE(next.interactable);
    EXPECT_TRUE(prev.interactable);
    EXPECT_NE(next.gameObject().getComponent<eng::ImageWidget>()->color.r, on.r);
    // A tap on the switched-off button must not lead past the last page.
    tap(next);
    EXPECT_EQ(pages().current(), pages().pages.size() - 1);
}

TEST_F(LevelSelectionTest, ExitButtonAsksFirst) {
    load("LevelSelection");
    eng::GameObject& dialog = *ls().exitDialog.get();
    EXPECT_EQ(object("Exit/Text").getComponent<eng::TextWidget>()->text, "Exit");
    EXPECT_FALSE(dialog.activeSelf());
    tap(button("Exit"));
    EXPECT_TRUE(dialog.activeSelf());
    EXPECT_FALSE(engine().quitRequested());
    // Level 1 is unlocked, so this tap would open it if the dialog let it through.
    tap(levelButton(1));  // the question covers the screen
    EXPECT_EQ(sceneName(), "LevelSelection");
    tap(button("ExitPanel/No"));
    EXPECT_FALSE(dialog.activeSelf());
    EXPECT_FALSE(engine().quitRequested());
    tap(button("Exit"));
    tap(button("ExitPanel/Yes"));
    EXPECT_TRUE(engine().quitRequested());
}

TEST_F(LevelSelectionTest, LevelButtonReportsAndOpensItsLevel) {
    winLevels(1, 2);
    load("LevelSelection");
    tap(levelButton(3));
    EXPECT_EQ(sceneName(), "3");
    // Built with the same encoder as the report itself, so this comparison alone would miss a
    // change in the encoding. The literal text below catches that.
    Vessa::EventParam expected;
    expected.add("Level", std::string("3"));
    EXPECT_EQ(reported("LevelButtonDown"), std::vector<std::string>{Vessa::VESSAReport::encode(&expected)});
    EXPECT_EQ(reported("LevelButtonDown").front(), "reporter,unity|Level,3");
}

TEST_F(LevelSelectionTest, LevelNumberOpensByTheLabelWithoutAReport) {
    load("LevelSelection");
    eng::GameObject& level1 = levelObject(1);
    // The button's own listeners would report the tap and open the level themselves, which would
    // hide whether LevelNumber does its part.
    level1.getComponent<eng::Button>()->removeAllListeners();
    level1.addComponent<LevelNumber>().LevelLoadFunction();
    tap(levelButton(1));
    EXPECT_EQ(sceneName(), "1");
    EXPECT_TRUE(reported("LevelButtonDown").empty());
}

TEST_F(LevelSelectionTest, LockedButtonOpensNothing) {
    load("LevelSelection");
    tap(levelButton(2));
    EXPECT_EQ(sceneName(), "LevelSelection");
    EXPECT_TRUE(reported("LevelButtonDown").empty());
}

TEST_F(LevelSelectionTest, ALockedTileShowsItsNumberAndATapShakesItAndSaysWhichLevelOpensIt) {
    // Wins up to 5 open level 6 and leave 7 as the first locked one, so the two neighbours show
    // both states.
    winLevels(1, 5);
    load("LevelSelection");
    eng::GameObject& seven = levelObject(7);
    auto greyed = [&](int n) { return levelObject(n).transform().find("LockedLabel")->gameObject().activeSelf(); };
    EXPECT_TRUE(greyed(7));
    EXPECT_EQ(seven.transform().find("LockedLabel")->gameObject().getComponent<eng::TextWidget>()->text, "7");
    EXPECT_FALSE(greyed(6)) << "level 6 is open";
    eng::GameObject& hint = object("LockedHint");
    EXPECT_FALSE(hint.activeSelf());
    const eng::Vec2 home = seven.getComponent<eng::ImageWidget>()->rect.offset;

    tap(levelButton(7));
    EXPECT_EQ(sceneName(), "LevelSelection");
    EXPECT_EQ(pages().shakingLevel(), 7);
    EXPECT_TRUE(hint.activeSelf());
    EXPECT_EQ(object("LockedHint/Text").getComponent<eng::TextWidget>()->text, "Win level 6 to open this one");
    float moved = 0;
    // The largest shift over ten frames is kept, since any single frame may catch the tile close
    // to its resting place.
    for (int i = 0; i < 10; ++i) {
        frames(1);
        moved = std::max(moved, std::abs(seven.getComponent<eng::ImageWidget>()->rect.offset.x - home.x));
    }
    EXPECT_GT(moved, 2.0f) << "the tile shakes";
    // Waits out the hint at 60 frames a second, with two frames to spare. The offset must then
    // equal the old one exactly, so that repeated taps can't make the tile drift.
    frames(int(content::LevelPages::HINT_SECONDS * 60) + 2);
    EXPECT_EQ(seven.getComponent<eng::ImageWidget>()->rect.offset.x, home.x) << "and settles where it was";
    EXPECT_FALSE(hint.activeSelf());

    tap(levelButton(6));
    EXPECT_EQ(sceneName(), "6") << "an open tile opens its level";
}

TEST_F(LevelSelectionTest, WonTilesShowTheirStarsAndTheTotalFollowsTheStore) {
    winLevels(1, 3);
    setPref("timberline.stars.1", 3);
    setPref("timberline.stars.2", 1);
    load("LevelSelection");
    auto starsShown = [&](int n) {
        int lit = 0;
        // All three stars are looked up on each tile, and only those with the earned picture count
        // as lit.
        for (const char* k : {"Done/Star1", "Done/Star2", "Done/Star3"})
            lit += levelObject(n).transform().find(k)->gameObject().getComponent<eng::ImageWidget>()->picture ==
                   pages().starEarned;
        return lit;
    };
    EXPECT_EQ(starsShown(1), 3);
    EXPECT_EQ(starsShown(2), 1);
    EXPECT_EQ(starsShown(3), 0) << "won before stars were kept";
    // Three stars for level 1 and one for level 2 make 4, out of 100 levels with three each. The
    // two added for level 3 below make it 6.
    EXPECT_EQ(object("StarTotal").getComponent<eng::TextWidget>()->text, "4 / 300");
    setPref("timberline.stars.3", 2);
    frames(1);
    EXPECT_EQ(starsShown(3), 2);
    EXPECT_EQ(object("StarTotal").getComponent<eng::TextWidget>()->text, "6 / 300");
}

TEST_F(LevelSelectionTest, TheAxeScreenChoosesAnUnlockedKindAndShakesALockedOne) {
    const auto& kinds = content::axeKinds();
    // Enough stars for the second kind, not for the third.
    int stars = 0;
    // Gives three stars to one level after another until the second kind is affordable. With a
    // threshold of 10, for example, four levels would get stars and the total would be 12. Such an
    // overshoot could reach the third kind's threshold, which the assertion below rules out.
    for (int n = 1; stars < kinds[1].starsToUnlock; ++n, stars += 3)
        setPref("timberline.stars." + std::to_string(n), 3);
    ASSERT_LT(stars, kinds[2].starsToUnlock);
    load("LevelSelection");
    eng::GameObject& panel = object("AxePanel");
    EXPECT_FALSE(panel.activeSelf());
    tap(button("Axes"));
    ASSERT_TRUE(panel.activeSelf());
    auto tile = [&](int i) -> eng::GameObject& { return object(std::string("AxePanel/Frame/Axe_") + kinds[i].id); };
    auto isLocked = [&](int i) { return tile(i).transform().find("Lock")->gameObject().activeSelf(); };
    auto isChosen = [&](int i) { return tile(i).transform().find("Selected")->gameObject().activeSelf(); };
    EXPECT_FALSE(isLocked(0));
    EXPECT_FALSE(isLocked(1));
    EXPECT_TRUE(isLocked(2));
    EXPECT_TRUE(isChosen(0));

    tap(*tile(1).getComponent<eng::Button>());
    frames(1);
    // The stored value is the kind's place in the list, so 1 is the second kind. It must still be
    // 1 after the tap on the locked one.
    EXPECT_EQ(pref("timberline.axe"), 1);
    EXPECT_TRUE(isChosen(1));
    EXPECT_FALSE(isChosen(0));

    const float home = tile(2).getComponent<eng::ImageWidget>()->rect.offset.x;
    tap(*tile(2).getComponent<eng::Button>());
    float moved = 0;
    for (int i = 0; i < 8; ++i) {
        frames(1);
        moved = std::max(moved, std::abs(tile(2).getComponent<eng::ImageWidget>()->rect.offset.x - home));
    }
    EXPECT_GT(moved, 2.0f) << "a locked kind shakes";
    EXPECT_EQ(pref("timberline.axe"), 1) << "and is not chosen";
    tap(button("AxePanel/Frame/Close"));
    EXPECT_FALSE(panel.activeSelf());
}

TEST_F(LevelSelectionTest, PagesShowTwentyFiveButtonsEach) {
    // With 30 levels won the furthest open one is 31. At 25 to a page it stands on the second
    // page, which has index 1.
    winLevels(1, 30);
    load("LevelSelection");
    EXPECT_EQ(pages().current(), 1u);  // opens where the furthest unlocked level is
    EXPECT_TRUE(levelObject(31).activeInHierarchy());
    EXPECT_FALSE(levelObject(25).activeInHierarchy());
    tap(button("PrevPage"));
    EXPECT_EQ(pages().current(), 0u);
    EXPECT_TRUE(levelObject(1).activeInHierarchy());
    EXPECT_FALSE(button("PrevPage").interactable);
    // Three taps lead from the first page to the fourth. The other two fall on a button that is
    // switched off by then and must change nothing.
    for (int i = 0; i < 5; ++i) tap(button("NextPage"));
    EXPECT_EQ(pages().current(), 3u);
    EXPECT_TRUE(levelObject(100).activeInHierarchy());
    EXPECT_FALSE(button("NextPage").interactable);
    EXPECT_TRUE(locked(100));  // hidden pages are kept up to date too
    // Two pages back from index 3 is index 1, which holds levels 26 to 50 and so the button for
    // 27.
    tap(button("PrevPage"));
    tap(button("PrevPage"));
    tap(levelButton(27));
    EXPECT_EQ(sceneName(), "27");
}

TEST_F(LevelSelectionTest, AboutPanelHasNoShareButton) {
    // Needed for the privacy and feedback buttons to appear at all: with the shipped settings they
    // are hidden, as the next test shows.
    usePublisherSettings();
    load("LevelSelection");
    tap(*ls().aboutButton.get());
    frames(1);  // the panel's own start
    ASSERT_TRUE(about().gameObject().activeSelf());
    EXPECT_FALSE(about().shareButton->gameObject().activeSelf());
    // The two shown close up: privacy where share stands on the main menu's panel.
    EXPECT_EQ(object("AboutPanel/Frame").getComponent<eng::ImageWidget>()->rect.size.y,
              content::AboutPanelFit::BASE_HEIGHT + 2 * content::AboutPanelFit::ROW);
    // Exactly one row apart, so the missing share button leaves no gap between the two that
    // remain.
    EXPECT_EQ(about().privacyButton->rect.offset.y - about().feedbackButton->rect.offset.y,
              content::AboutPanelFit::ROW);
    tap(*about().privacyButton);
    EXPECT_EQ(openedUrls(),
              std::vector<std::string>{"https://privacy.publisher.test/appserver/index.php/Privacy/Timberline"});
    EXPECT_EQ(about().m_bbs, "https://config.publisher.test/bbs/m");
    tap(*about().feedbackButton);
    auto mails = host->callsOf("mailString");
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].args[1], Vessa::HostArg(std::string("feedback@publisher.test")));
    EXPECT_TRUE(host->callsOf("shareString").empty());
    tap(*about().closeButton);
    EXPECT_FALSE(about().gameObject().activeSelf());
}

TEST_F(LevelSelectionTest, WithTheShippedSettingsTheAboutPanelOffersNoAddress) {
    load("LevelSelection");
    tap(*ls().aboutButton.get());
    frames(1);
    ASSERT_TRUE(about().gameObject().activeSelf());
    for (eng::Button* b : {about().shareButton, about().privacyButton, about().feedbackButton})
        EXPECT_FALSE(b->gameObject().activeInHierarchy()) << b->gameObject().name;
    // The way out of the panel must not depend on the settings that hide the other buttons.
    EXPECT_TRUE(about().closeButton->gameObject().activeInHierarchy());
    tap(*about().closeButton);
    EXPECT_FALSE(about().gameObject().activeSelf());
}

struct DebugCase {
    const char* name;
    const char* config;
    bool shown;
};

TEST_F(LevelSelectionTest, UnlockAllButtonOnlyInDebugMode) {
    // The debug case has to come last, because the tap after the loop uses the scene and the
    // setting it leaves behind.
    const DebugCase cases[] = {
        {"release", R"({"debug": false})", false},
        {"debug", R"({"debug": true})", true},
    };
    for (const DebugCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Vessa::VESSAManager::readGbConfig(std::string(c.config)));
        load("LevelSelection");
        EXPECT_EQ(button("UnlockAll").gameObject().activeSelf(), c.shown);
    }
    tap(button("UnlockAll"));
    // The tap only stores the wins. The buttons take them up in the check of the next frame.
    frames(1);
    EXPECT_EQ(unlockedLevels().size(), 100u);
}

}  // namespace
