// The main menu: it starts the service layer and moves on to the level to resume within
// its first frame; its play and about buttons when it stays on screen.
#include <functional>
#include <string>
#include "MenuFixture.h"
#include "content/MenuScenes.h"
#include "screens/MainMenu.h"
#include "service/VESSAUtil.h"
#include "service/VessaAbout.h"
#include "service/VessaShare.h"

using namespace menutest;

namespace {

/// Sees the menu scene after its Start, in the one frame it lives.
class Probe : public eng::ComponentOf<Probe> {
public:
    std::function<void()> onUpdate;
    void Update() override {
        // Calling an empty std::function throws, so a probe without a callback has to do nothing.
        if (onUpdate) onUpdate();
    }
};

// Works around the short life of the menu, which gives way to a level within its first frame. A
// test either places a probe in that frame to look at the menu, or takes the levels out of the
// scene list so that the menu stays and its buttons can be tapped.
struct MainMenuTest : MenuTest {
    /// Runs `look` in the menu's frame, after its Start and before the scene changes.
    void watchMenu(std::function<void()> look) {
        // The callback is stored in the engine and runs long after this function has returned, so
        // it is moved into the hook. Variables it captures by reference must outlive the loads
        // that follow.
        engine().scenes().addSceneHook([look = std::move(look)](eng::Scene& s) {
            // The hook sees other scenes as well, including the level the menu opens, so the name
            // keeps the probe out of them.
            if (s.name() == "MainMenu") s.createObject("Probe").addComponent<Probe>().onUpdate = look;
        });
    }
    /// A scene list without the levels: the menu's request for its level is refused and the
    /// menu stays on screen.
    void keepMenuOnScreen() {
        // Has to come before the load, since the menu asks for its level as soon as it starts.
        engine().scenes().setSceneList({"MainMenu", "LevelSelection"});
        load("MainMenu");
        ASSERT_EQ(sceneName(), "MainMenu");
    }
    MainMenu& menu() { return *object("MainMenu").getComponent<MainMenu>(); }
    Vessa::VessaAbout& about() { return *object("AboutPanel").getComponent<Vessa::VessaAbout>(); }
};

// Stored progress and the name of the scene expected after the menu. The name is the level number
// as text, the same text that serves as the key of its stored result.
struct ResumeCase {
    const char* name;
    std::function<void(MainMenuTest&)> progress;
    std::string level;
};

// The menu takes the lowest level whose stored value is 0 or absent, and returns to level 1 when
// there is none.
TEST_F(MainMenuTest, OpensTheFirstLevelNotCompleted) {
    const ResumeCase cases[] = {
        {"fresh install", [](MainMenuTest&) {}, "1"},
        {"levels 1 to 3 won", [](MainMenuTest& t) { t.winLevels(1, 3); }, "4"},
        {"every level won", [](MainMenuTest& t) { t.winLevels(1, 100); }, "1"},
        {"levels 1 to 99 won", [](MainMenuTest& t) { t.winLevels(1, 99); }, "100"},
        {"all but level 5 won",
         [](MainMenuTest& t) {
             t.winLevels(1, 100);
             // A stored 0 reads the same as a missing value, so level 5 is open again although
             // levels 6 to 100 are won.
             t.setPref("5", 0);
         },
         "5"},
        {"any other value counts as won",
         [](MainMenuTest& t) {
             // The test is for any value other than 0: both 2 and -1 pass as won, and level 3,
             // which has no value, is the first one open.
             t.setPref("1", 2);
             t.setPref("2", -1);
         },
         "3"},
        {"a level won out of order", [](MainMenuTest& t) { t.setPref("2", 1); }, "1"},
    };
    for (const ResumeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored values outlive a scene change. Without this the wins of one case would carry into
        // the next, and "levels 1 to 99 won" would still find level 100 won.
        eng::Preferences::shared().deleteAll();
        c.progress(*this);
        // The load runs two frames: the menu is built after the first and starts in the second,
        // and by the end of that one the level has already replaced it.
        load("MainMenu");
        EXPECT_EQ(sceneName(), c.level);
    }
}

TEST_F(MainMenuTest, StartShowsTextsAsksFor120FpsAndStartsTheServiceFirst) {
    setPref("BestScore", 70);
    // The checks sit in a callback and would pass unnoticed if it never ran; this flag proves that
    // it did.
    bool seen = false;
    watchMenu([&] {
        seen = true;
        EXPECT_EQ(menu().Title->text, "Timberline");
        EXPECT_EQ(menu().bestScore->text, "Best Score 70");
        EXPECT_TRUE(menu().bestScore->isEnabled());
        EXPECT_FALSE(menu().vessaAbout->gameObject().activeSelf());
        EXPECT_EQ(engine().targetFrameRate, MainMenu::TARGET_FRAME_RATE);
        EXPECT_TRUE(Vessa::VESSAManager::ifInit());
    });
    EXPECT_EQ(MainMenu::TARGET_FRAME_RATE, 120);
    // Checked before the load so that the same question, answered with yes inside the menu's
    // frame, shows that the menu itself starts the service.
    EXPECT_FALSE(Vessa::VESSAManager::ifInit());
    load("MainMenu");
    EXPECT_TRUE(seen);
    EXPECT_EQ(sceneName(), "1");
    EXPECT_EQ(Vessa::VESSAUtil::AppRunCount(), 1);
}

TEST_F(MainMenuTest, ServiceStartsOncePerRunOfTheApp) {
    load("MainMenu");
    load("MainMenu");
    EXPECT_EQ(Vessa::VESSAUtil::AppRunCount(), 1);
    // The log line is written on each request, even when the service is already running, so two
    // lines go together with a run count of 1.
    EXPECT_EQ(log.count("VESSAManager init"), 2);  // asked twice, done once
}

TEST_F(MainMenuTest, PlayReportsAndOpensTheLevelSelection) {
    keepMenuOnScreen();
    tap(button("Play"));
    EXPECT_EQ(sceneName(), "LevelSelection");
    EXPECT_EQ(reported("StartButtonDown"), std::vector<std::string>{"reporter,unity"});
}

TEST_F(MainMenuTest, AboutPanelOffersSharingWithTheStorePage) {
    // Set before the menu loads, so the addresses are in place when the service and the about
    // panel start.
    usePublisherSettings();
    keepMenuOnScreen();
    tap(button("About"));
    frames(1);  // the panel's own start
    ASSERT_TRUE(about().gameObject().activeSelf());
    EXPECT_EQ(about().appNameText->text, "Timberline");
    EXPECT_EQ(object("About/Text").getComponent<eng::TextWidget>()->text, "About");

    ASSERT_TRUE(about().shareButton->gameObject().activeInHierarchy());
    // The frame grows by one row for each address offered: share, privacy and feedback make three
    // rows on top of the base height.
    EXPECT_EQ(object("AboutPanel/Frame").getComponent<eng::ImageWidget>()->rect.size.y,
              content::AboutPanelFit::BASE_HEIGHT + 3 * content::AboutPanelFit::ROW);
    EXPECT_GT(about().shareButton->rect.offset.y, about().privacyButton->rect.offset.y);
    EXPECT_GT(about().privacyButton->rect.offset.y, about().feedbackButton->rect.offset.y);
    eng::GameObject& note = object("AboutPanel/Frame/ShareNote");
    EXPECT_FALSE(note.activeSelf());
    tap(*about().shareButton);
    EXPECT_TRUE(note.activeSelf()) << "the share answers on screen";
    EXPECT_EQ(note.getComponent<eng::TextWidget>()->text, "Link copied");
    // 150 frames of a sixtieth of a second are 2.5 s, by which time the note must have hidden
    // itself again.
    frames(150);
    EXPECT_FALSE(note.activeSelf()) << "for a moment";
    auto shares = host->callsOf("shareString");
    // A fatal check, because the first entry is read below and must exist. It also shows that one
    // tap shares once.
    ASSERT_EQ(shares.size(), 1u);
    const std::string body =
        Vessa::VESSALocalization::getString("sharebody") + "https://store.publisher.test/timberline";
    EXPECT_EQ(shares[0].args, (Vessa::HostArgs{Vessa::hostNone, std::string("Play Timberline with me!"), body}));

    tap(*about().privacyButton);
    EXPECT_EQ(openedUrls(),
              std::vector<std::string>{"https://privacy.publisher.test/appserver/index.php/Privacy/Timberline"});
    EXPECT_EQ(about().m_bbs, Vessa::VessaSettings::forumPage());
    // The privacy and forum pages are put together from a configured root and a fixed path, so a
    // publisher supplies the roots and not each page.
    EXPECT_EQ(Vessa::VessaSettings::privacyPage(),
              Vessa::VessaSettings::privacyHost() + "appserver/index.php/Privacy/Timberline");
    EXPECT_EQ(Vessa::VessaSettings::forumPage(), Vessa::VessaSettings::serverRoot() + "bbs/m");

    tap(*about().closeButton);
    EXPECT_FALSE(about().gameObject().activeSelf());
}

TEST_F(MainMenuTest, WithTheShippedSettingsTheAboutPanelOffersNoAddress) {
    keepMenuOnScreen();
    tap(button("About"));
    frames(1);
    ASSERT_TRUE(about().gameObject().activeSelf());
    // Asks whether the button is visible in the hierarchy, which also covers a button hidden
    // through one of its parents.
    EXPECT_FALSE(about().shareButton->gameObject().activeInHierarchy()) << "no store page: nothing to share";
    EXPECT_FALSE(about().privacyButton->gameObject().activeInHierarchy());
    EXPECT_FALSE(about().feedbackButton->gameObject().activeInHierarchy());
    EXPECT_TRUE(about().closeButton->gameObject().activeInHierarchy());
    EXPECT_TRUE(about().appNameText->gameObject().activeInHierarchy());
    EXPECT_EQ(object("AboutPanel/Frame").getComponent<eng::ImageWidget>()->rect.size.y,
              content::AboutPanelFit::BASE_HEIGHT)
        << "the frame closes up round the name, the version and OK";
    tap(*about().closeButton);
    EXPECT_FALSE(about().gameObject().activeSelf());
    // Opening and closing the panel must not reach the desktop or the host, so the records of
    // opened pages, shares and mails all have to be empty.
    EXPECT_TRUE(openedUrls().empty());
    EXPECT_TRUE(host->callsOf("shareString").empty());
    EXPECT_TRUE(host->callsOf("mailString").empty());
}

TEST_F(MainMenuTest, OpenAboutPanelTakesTapsMeantForTheMenuBelow) {
    keepMenuOnScreen();
    tap(button("About"));
    frames(1);
    // The tap lands at the centre of "Play", but the pointer goes to whatever lies on top there.
    // Both the scene and the missing report are checked, since either one could show that the
    // button had reacted.
    tap(button("Play"));  // covered by the panel's backdrop
    EXPECT_EQ(sceneName(), "MainMenu");
    EXPECT_TRUE(reported("StartButtonDown").empty());
}

}  // namespace
