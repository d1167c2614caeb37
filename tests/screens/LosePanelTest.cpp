// The lose panel's revive offer, the revive itself and the ad handlers of panel and canvas,
// over the started service layer and the sandbox networks.
#include <gtest/gtest.h>
#include "ServiceLevelFixture.h"
#include "content/TestLevel.h"
#include "service/VESSAReport.h"

using namespace svclevel;

namespace {

// Each test builds a level of its own and brings the round to a loss with real throws. From there
// it either clicks through the panel's video or calls the canvas and panel directly, and reads the
// outcome from the widgets, the captured log and the reports the host received. The helpers use
// fatal assertions, which end the helper but not the calling test, so a failed setup can be
// followed by further failures in the test body.
struct LosePanelTest : ServiceLevelTest {
    /// One target at the centre; a marker object tells a reloaded scene from the old one.
    void loadOneTarget(const std::string& level) {
        loadLevel(level, [](eng::Scene& s) { target(s, 0, 0); });
        // Created after the load and not inside the layout function, so building the level again
        // from its layout does not bring the marker back.
        scene().createObject("Marker");
    }
    bool sameScene() { return scene().find("Marker") != nullptr; }
    /// Loads a one-target level, waits for the preloaded video and loses by misses.
    void loseWithVideoReady(const std::string& level) {
        loadOneTarget(level);
        // The preload started by the level needs 0.2 s of game time to be answered and this runs
        // 0.3 s, so the video is there before the first axe flies. The panel decides its offer
        // when it first shows, so a later answer would leave "WatchAd" hidden.
        waitForAnswers();
        ASSERT_TRUE(videoReady());
        loseByMisses();
    }
};

// Follows the caption through a full cycle: video ready, none left, loading after a press, ready
// again. The videos loaded at the start have to be used up first, because a fill rate of 0 refuses
// new requests but leaves loaded units playable.
TEST_F(LosePanelTest, ContinueSaysItPlaysAVideoAndWhenItIsStillLoading) {
    auto caption = [&] {
        return panelChild("WatchAd").transform().find("Caption")->gameObject().getComponent<eng::TextWidget>()->text;
    };
    loseWithVideoReady("4");
    EXPECT_EQ(caption(), "Watch a short video");
    setFillRate(0);  // no video after the ones loaded now: watch them all
    // Each pass plays one loaded video, revives and loses again, so the panel is up at the end of
    // every pass. The limit of 4 lies above the three sandbox networks; if videos kept coming, the
    // loop would still end and the assertion after it would fail.
    for (int watched = 0; videoReady() && watched < 4; ++watched) {
        // Counted before the click because the log keeps the earlier finishes. On the second pass
        // the count is 1, and the wait ends when it reaches 2.
        const int finishes = log.count("LosePanel adver  onAdFinished ");
        watchAd();
        ASSERT_TRUE(runUntilFinished(finishes));
        // The revive comes half a second after the video has finished, so 0.6 s is enough to see
        // it done.
        run(0.6);  // revived
        ASSERT_FALSE(canvas().lose);
        loseByMisses();
    }
    ASSERT_FALSE(videoReady());
    // No frame runs between the click and the check below, so the caption has to change inside the
    // click handler itself.
    panelButton("WatchAd").click();
    EXPECT_EQ(caption(), "Video loading…") << "a press with no video says it is coming";
    setFillRate(1);
    // The condition does more than look: asking for readiness also requests loads, so polling it
    // each frame is what brings the video once the networks fill again.
    ASSERT_TRUE(runUntil([] { return videoReady(); }, 5.0));  // asking again loads it
    // The caption follows a finished load on the panel's next frame, not at the moment the answer
    // arrives.
    frames(1);
    EXPECT_EQ(caption(), "Watch a short video") << "back once it has come";
}

// Separates two sources of load requests: the player's press, which goes out at once, and the
// automatic asking, which stays quiet during the back-off. The number of request events tells them
// apart.
TEST_F(LosePanelTest, APressDuringTheLoadBackOffAsksAtOnceAndTheCaptionSaysWhatHappens) {
    auto caption = [&] {
        return panelChild("WatchAd").transform().find("Caption")->gameObject().getComponent<eng::TextWidget>()->text;
    };
    // Sums the request events of the three reward video units since the start of the test. The
    // total never falls, so the checks compare it with a value taken just before the step they
    // examine.
    auto requests = [&] {
        int n = 0;
        for (const char* unit : {"TopOn-RewardVideo", "Admob-RewardVideo", "Unity-RewardVideo"})
            for (const std::string& p : reported(unit)) n += p.ends_with("|event-name,request") ? 1 : 0;
        return n;
    };
    loseWithVideoReady("4");
    setFillRate(0);
    for (int watched = 0; videoReady() && watched < 4; ++watched) {
        const int finishes = log.count("LosePanel adver  onAdFinished ");
        watchAd();
        ASSERT_TRUE(runUntilFinished(finishes));
        run(0.6);  // revived
        ASSERT_FALSE(canvas().lose);
        loseByMisses();
    }
    ASSERT_FALSE(videoReady());
    // Presses whose loads all come back empty: "loading" while asked, then that none came.
    for (int press = 0; press < 3; ++press) {
        SCOPED_TRACE(press);
        const int before = requests();
        panelButton("WatchAd").click();
        // Compared before any frame has run, so the increase comes from the click and not from an
        // automatic request in a later update.
        EXPECT_GT(requests(), before) << "every press asks the networks, back-off or not";
        EXPECT_EQ(caption(), "Video loading…");
        // With a latency of 0.2 s the empty answers are in after these 0.3 s; the extra frame lets
        // the panel exchange "Video loading…" for the text saying that none came.
        waitForAnswers();
        frames(1);
        EXPECT_EQ(caption(), "No video yet: press again");
    }
    ASSERT_TRUE(log.contains("load asked for by the player: at once, after 2 failed loads"))
        << "the last presses came during the back-off";
    // Nothing asked automatically meanwhile goes out before the back-off ends.
    const int automatic = requests();
    EXPECT_FALSE(videoReady());
    EXPECT_EQ(requests(), automatic);
    // A press once the networks fill again brings the video.
    setFillRate(1);
    panelButton("WatchAd").click();
    EXPECT_EQ(caption(), "Video loading…");
    // One second leaves ample room for the 0.2 s latency, so the video must come from the press
    // and not from a much later automatic retry.
    ASSERT_TRUE(runUntil([] { return videoReady(); }, 1.0));
    frames(1);
    EXPECT_EQ(caption(), "Watch a short video");
}

TEST_F(LosePanelTest, VideoReadyAtTheFirstLossOffersWatchAdAndRetry) {
    loseWithVideoReady("4");
    EXPECT_TRUE(panel().started());
    EXPECT_TRUE(panelChild("WatchAd").activeSelf());
    EXPECT_TRUE(panelChild("Retry").activeSelf());
    EXPECT_EQ(panelButton("WatchAd").listenerCount(), 1u);
    EXPECT_EQ(panelButton("Retry").listenerCount(), 1u);
    EXPECT_EQ(buttonLabel("WatchAd"), Vessa::VESSALocalization::getString("continue"));
    EXPECT_EQ(buttonLabel("Retry"), Vessa::VESSALocalization::getString("restart"));
    EXPECT_EQ(panel().m_buttonCanvas.get(), &canvas());
    // The cast gives the address of the panel's listener base, which is the pointer type the
    // placement stores and may differ from the address of the panel object.
    EXPECT_EQ(placement(kRevive)->listener(), static_cast<Vessa::advertisement::AdvertListener*>(&panel()))
        << "the canvas's preload made the panel the video's listener";
}

TEST_F(LosePanelTest, VideoNotReadyOffersOnlyRetryAndLoadsItForThePanel) {
    // Has to be set before the level loads, because the preload goes out at the level start and
    // the rate applies to requests made from then on.
    setFillRate(0);  // the level start's preload comes back empty
    loadOneTarget("4");
    run(1);
    // Checked while the rate is still 0: the check can request a load, and with the networks
    // filling again that request could have the video ready before the loss.
    ASSERT_FALSE(videoReady());
    setFillRate(1);
    loseByMisses();
    EXPECT_FALSE(panelChild("WatchAd").activeSelf());
    EXPECT_TRUE(panelChild("Retry").activeSelf());
    // The hidden button gets no click handler at all, so it could not start a video even if
    // something else activated it.
    EXPECT_EQ(panelButton("WatchAd").listenerCount(), 0u);
    // The panel's own request fills now and reports to the panel ...
    waitForAnswers();
    EXPECT_TRUE(videoReady());
    EXPECT_TRUE(log.contains("VESSAMSG LosePanel adver  onAdLoaded 5 pastlevel_rv"));
    EXPECT_EQ(placement(kRevive)->listener(), static_cast<Vessa::advertisement::AdvertListener*>(&panel()));
    // ... but the offer was decided at the first showing and stays so in this level.
    run(1);
    // A video is loaded by now, yet the button stays hidden, since the choice is made when the
    // panel starts and is not repeated in its updates.
    EXPECT_FALSE(panelChild("WatchAd").activeSelf());
}

// Brackets the half second between the end of the video and the revive. At 0.45 s the round must
// still be lost; by 0.55 s it must be running again.
TEST_F(LosePanelTest, WatchingToTheRewardRevivesHalfASecondAfterTheVideo) {
    loseWithVideoReady("4");
    // Kept so that the clock's return to 0 proves something: the check further down that it was
    // above 0 shows the revive really reset it.
    const float stoppedAt = canvas().m_gameSeconds;
    watchAd();
    EXPECT_EQ(count("ADSHOW_pastlevel_rv_show"), 1);
    ASSERT_TRUE(runUntilFinished(0));
    EXPECT_TRUE(panel().m_ifRewarded);
    EXPECT_TRUE(log.contains("VESSAMSG LosePanel adver  onAdRewarded 5 pastlevel_rv"));
    run(0.45);
    EXPECT_TRUE(canvas().lose);
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(count("um_plus_game_bonus"), 0);
    // Stops on the very frame in which the loss is lifted. Running a fixed time instead would let
    // the clock move past the "00.00" expected next.
    ASSERT_TRUE(runUntil([&] { return !canvas().lose; }, 0.1));
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(canvas().m_gameTimer->text, "00.00");
    EXPECT_FLOAT_EQ(canvas().m_gameSeconds, 0);
    EXPECT_TRUE(log.contains("Revived"));
    // The whole list is compared, so a second bonus report for the same revive would fail here
    // too.
    EXPECT_EQ(
        reported("um_plus_game_bonus"),
        std::vector<std::string>{"reporter,unity|game_bonus_source,2|game_coin,1|game_level,4|game_user_level,0"});
    EXPECT_TRUE(sameScene());
    EXPECT_GT(stoppedAt, 0.0f);
    run(1);
    // One second of play after a clock restarted at 0 reads "01.00", which shows that the round's
    // time runs again and does not continue from the moment of the loss.
    EXPECT_EQ(canvas().m_gameTimer->text, "01.00");
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(canvas().axes, 1) << "one target stands";
}

TEST_F(LosePanelTest, ClosingTheVideoBeforeItsRewardLeavesTheRoundLostWithThePanelUp) {
    // A retry sets the score to 0, so finding 40 at the end shows, together with the marker, that
    // closing the video did not restart the level.
    setPref("Score", 40);
    loseWithVideoReady("4");
    watchAd();
    run(1);
    // The video has run for one second and has not reached its reward. The finish callback still
    // comes after an early close, so the panel must tell the two endings apart by whether the
    // reward was reported.
    ASSERT_TRUE(sb::SandboxScreen::closePressed());
    ASSERT_TRUE(runUntilFinished(0));
    EXPECT_FALSE(panel().m_ifRewarded);
    EXPECT_FALSE(log.contains("LosePanel adver  onAdRewarded"));
    // Twice the revive delay, so a revive wrongly scheduled by the finish would have happened by
    // now.
    run(1);
    EXPECT_TRUE(sameScene()) << "no restart";
    EXPECT_TRUE(canvas().lose);
    EXPECT_TRUE(panelShown());
    EXPECT_TRUE(panelChild("WatchAd").activeSelf());
    EXPECT_TRUE(panelChild("Retry").activeSelf());
    EXPECT_EQ(pref("Score"), 40);
    EXPECT_EQ(count("um_plus_game_bonus"), 0);
    EXPECT_FALSE(log.contains("Revived"));
}

// One way to lose a round and the state expected after its revive. The callbacks receive the scene
// or the test as arguments, so the table can be written without capturing the running test.
struct ReviveCase {
    const char* name;
    std::function<void(eng::Scene&)> layout;
    std::function<void(LosePanelTest&)> lose;
    int axes;           ///< after the revive
    const char* icons;  ///< after the revive, per icon: W white, D spent colour, L the template's colour
};

// Calls the revive directly, without video or delay, to check the number of axes granted. The
// number depends on what still stands and on what was left: two groups after running out give 2,
// while a boss that needs 4 gives 4.
TEST_F(LosePanelTest, ReviveGrantsTheAxesTheRoundNeeds) {
    const auto boss = [](eng::Scene& s) { content::addBoss(s, {{0, 0, kTargetZ}, {2, 2, 0.6f}, 2, 2, {}}, 3, 1, 4); };
    const auto danger = [](eng::Scene& s) { content::addDanger(s, {{0, -4, kTargetZ}, {1.2f, 1.2f, 0.5f}, 1, 1, {}}); };
    const ReviveCase cases[] = {
        {"out of axes, two groups left",
         [](eng::Scene& s) {
             target(s, -1.5f, 0);
             target(s, 1.5f, 0);
             target(s, 0, 4);
         },
         [](LosePanelTest& t) {
             t.hit(-1.5f, 0);
             t.loseByMisses();
         },
         2, "WWDDD"},
        {"danger hit with 3 axes left, one group left",
         [danger](eng::Scene& s) {
             target(s, -1.5f, 0);
             target(s, 1.5f, 0);
             danger(s);
         },
         [](LosePanelTest& t) {
             ASSERT_NE(t.throwAt(0, -4), nullptr);
             ASSERT_TRUE(t.runUntil([&] { return t.canvas().lose; }));
             // The other group goes out of the count as a shattering takes it out.
             t.scene().findWithTag("TargetParent")->tag = "Untagged";
         },
         3, "WWWD"},
        {"boss needing 4, out of axes", boss, [](LosePanelTest& t) { t.loseByMisses(); }, 4, "WWWWDD"},
        {"boss needing 4, danger hit with 5 axes left",
         [boss, danger](eng::Scene& s) {
             boss(s);
             danger(s);
         },
         [](LosePanelTest& t) {
             ASSERT_NE(t.throwAt(0, -4), nullptr);
             ASSERT_TRUE(t.runUntil([&] { return t.canvas().lose; }));
         },
         4, "WWWWLD"},
    };
    for (const ReviveCase& c : cases) {
        SCOPED_TRACE(c.name);
        loadLevel("6", c.layout);
        c.lose(*this);
        ASSERT_TRUE(canvas().lose);
        // Called at once after the loss, so the checks below see what this single call changes,
        // before any frame has run.
        canvas().PostRewardAd();
        ButtonCanvas& bc = canvas();
        EXPECT_EQ(bc.axes, c.axes);
        EXPECT_FALSE(bc.lose);
        EXPECT_FALSE(bc.axeOver);
        EXPECT_TRUE(bc.m_ifGameElapse);
        EXPECT_FALSE(panelShown());
        const std::string icons = c.icons;
        ASSERT_EQ(bc.axesParent->transform().childCount(), static_cast<int>(icons.size()));
        for (std::size_t i = 0; i < icons.size(); ++i) {
            const eng::Color color = iconColor(static_cast<int>(i));
            // White is tested first and the spent colour second; any other colour counts as L, so
            // L stands for an icon that neither the revive nor a throw has recoloured.
            const char seen = color == eng::Color::white() ? 'W' : color == bc.disabledColor ? 'D' : 'L';
            EXPECT_EQ(seen, icons[i]) << "icon " << i;
        }
        // The round goes on: the new axes can be thrown.
        frames(1);
        EXPECT_NE(throwAt(-3.5f, -6), nullptr);
    }
}

// The rewarded mark of the first video must not carry over to the second. Three videos run on the
// same panel: one to its reward, one closed early and one to its reward again, which gives two
// revives.
TEST_F(LosePanelTest, ASecondLossAfterARewardedReviveRevivesOnlyOnThatVideosOwnReward) {
    loseWithVideoReady("4");
    watchAd();
    ASSERT_TRUE(runUntilFinished(0));
    ASSERT_TRUE(runUntil([&] { return !canvas().lose; }, 0.6));
    ASSERT_EQ(canvas().axes, 1);

    loseByMisses();
    EXPECT_TRUE(panelChild("WatchAd").activeSelf());
    EXPECT_EQ(panelButton("WatchAd").listenerCount(), 1u) << "the panel started only once";
    ASSERT_TRUE(videoReady()) << "another unit stayed loaded";
    watchAd();
    run(1);
    // The panel has already been rewarded once in this scene, so a mark left standing would revive
    // the player here although this video was closed early.
    ASSERT_TRUE(sb::SandboxScreen::closePressed());  // no reward this time
    // One finish is already in the log from the first video, so the wait is for the second.
    ASSERT_TRUE(runUntilFinished(1));
    run(1);
    EXPECT_TRUE(canvas().lose) << "the earlier video's reward does not revive again";
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(log.count("LosePanel adver  onAdRewarded"), 1);
    EXPECT_EQ(log.count("Revived"), 1);
    EXPECT_EQ(count("um_plus_game_bonus"), 1);

    // A video watched to its reward still revives.
    ASSERT_TRUE(runUntil([] { return videoReady(); }, 10.0));
    watchAd();
    ASSERT_TRUE(runUntilFinished(2));
    ASSERT_TRUE(runUntil([&] { return !canvas().lose; }, 0.6));
    EXPECT_EQ(log.count("Revived"), 2);
    EXPECT_EQ(count("um_plus_game_bonus"), 2);
    EXPECT_TRUE(sameScene());
    // Three videos but two losses: the video closed early left the second loss standing, and that
    // adds no further report.
    EXPECT_EQ(levelReports("-1").size(), 2u) << "each confirmed loss was reported";
}

// A loss is confirmed some time after the last axe is gone. A revive in that gap must cancel the
// waiting confirmations, or they would end the round the player has just been given back.
TEST_F(LosePanelTest, LossConfirmationsPendingAtTheReviveAreStoppedAndReportNothing) {
    loadOneTarget("4");
    miss();
    miss();
    miss();
    // One second lies inside the gap: the canvas already knows the axes are over but has not yet
    // declared the loss.
    run(1);
    ASSERT_TRUE(canvas().axeOver);
    ASSERT_FALSE(canvas().lose);
    canvas().PostRewardAd();
    EXPECT_EQ(canvas().axes, 1);
    // Longer than the 2.5 s within which a loss is otherwise expected, so a confirmation that
    // survived the revive would show itself here.
    run(3);
    EXPECT_FALSE(canvas().lose);
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(levelReports("-1").empty());
    EXPECT_EQ(count("level4_fail"), 0);
    EXPECT_FALSE(log.contains("levelfailure"));
}

// One handler call and the exact line it must write. Each call is given both the canvas and the
// panel and uses one of them, so a single loop can serve the handlers of both.
struct LineCase {
    const char* name;
    std::function<void(ButtonCanvas&, LosePanel&)> call;
    const char* line;
};

TEST_F(LosePanelTest, EveryAdHandlerWritesItsLine) {
    using Opt = Vessa::OptString;
    const LineCase cases[] = {
        {"panel loaded", [](auto&, LosePanel& p) { p.onAdLoaded(5, kRevive); },
         "VESSAMSG LosePanel adver  onAdLoaded 5 pastlevel_rv"},
        {"panel showed", [](auto&, LosePanel& p) { p.onAdShowed(5, kRevive); },
         "VESSAMSG LosePanel adver  onAdShowed 5 pastlevel_rv"},
        {"panel clicked", [](auto&, LosePanel& p) { p.onAdClicked(5, kRevive); },
         "VESSAMSG LosePanel adver  onAdClicked 5 pastlevel_rv"},
        {"panel rewarded", [](auto&, LosePanel& p) { p.onAdRewarded(5, kRevive); },
         "VESSAMSG LosePanel adver  onAdRewarded 5 pastlevel_rv"},
        {"panel error", [](auto&, LosePanel& p) { p.onAdError(5, kRevive, "3 No fill"); },
         "VESSAMSG LosePanel adver  onAdErrored 5 pastlevel_rv"},
        {"panel finished", [](auto&, LosePanel& p) { p.onAdFinished(5, kRevive); },
         "VESSAMSG LosePanel adver  onAdFinished 5 pastlevel_rv"},
        {"canvas loaded", [](ButtonCanvas& c, auto&) { c.onAdLoaded(3, kLevelEnd); },
         "VESSAMSG ButtonCanvas adver  onAdLoaded 3 levelend_it"},
        {"canvas showed", [](ButtonCanvas& c, auto&) { c.onAdShowed(3, kLevelEnd); },
         "VESSAMSG ButtonCanvas adver  onAdShowed 3 levelend_it"},
        {"canvas clicked", [](ButtonCanvas& c, auto&) { c.onAdClicked(3, kLevelEnd); },
         "VESSAMSG ButtonCanvas adver  onAdClicked 3 levelend_it"},
        {"canvas rewarded", [](ButtonCanvas& c, auto&) { c.onAdRewarded(3, kLevelEnd); },
         "VESSAMSG ButtonCanvas adver  onAdRewarded 3 levelend_it"},
        {"canvas error", [](ButtonCanvas& c, auto&) { c.onAdError(3, kLevelEnd, "5 Show failed"); },
         "VESSAMSG ButtonCanvas adver  onAdErrored 3 levelend_it"},
        {"canvas finished", [](ButtonCanvas& c, auto&) { c.onAdFinished(3, kLevelEnd); },
         "VESSAMSG ButtonCanvas adver  onAdFinished 3 levelend_it"},
        {"canvas text loaded", [](ButtonCanvas& c, auto&) { c.onAdLoaded(Opt("levelend_it|7")); },
         "VESSAMSG ButtonCanvas adver  onAdLoaded levelend_it|7"},
        {"canvas text showed", [](ButtonCanvas& c, auto&) { c.onAdShowed(Opt("levelend_it|7")); },
         "VESSAMSG ButtonCanvas adver  onAdShowed levelend_it|7"},
        {"canvas text clicked", [](ButtonCanvas& c, auto&) { c.onAdClicked(Opt("levelend_it")); },
         "VESSAMSG ButtonCanvas adver  onAdClicked levelend_it"},
        {"canvas text rewarded", [](ButtonCanvas& c, auto&) { c.onAdRewarded(Opt("pastlevel_rv|1")); },
         "VESSAMSG ButtonCanvas adver  onAdRewarded pastlevel_rv|1"},
        {"canvas text error", [](ButtonCanvas& c, auto&) { c.onAdError(Opt("levelend_it|3")); },
         "VESSAMSG ButtonCanvas adver  onAdError levelend_it|3"},
        {"canvas text finished", [](ButtonCanvas& c, auto&) { c.onAdFinished(Opt("levelend_it|7")); },
         "VESSAMSG ButtonCanvas adver  onAdFinished levelend_it|7"},
    };
    loadOneTarget("4");
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, since several lines share their beginning and one from an earlier
        // case could otherwise satisfy a check.
        log.clear();
        c.call(canvas(), panel());
        // This compares the whole line, so added text would fail it; the next check looks for the
        // same text in the Info channel.
        EXPECT_TRUE(hasLine(c.line));
        EXPECT_TRUE(log.contains(eng::LogChannel::Info, c.line)) << "a debug line";
        EXPECT_FALSE(log.contains("No fill")) << "the error text is not logged";
    }
}

// Uses a clock set by hand to show that both forms of the finish handler start the cooling time,
// and that an empty placement name starts none.
TEST_F(LosePanelTest, TheCanvasFinishHandlersStartTheCoolingOfTheirPlacement) {
    // A tick is a ten-millionth of a second, so seconds are multiplied by 10,000,000. The LL
    // suffix keeps the product in 64 bits, which it needs.
    std::int64_t ticks = 1'700'000'000LL * 10'000'000;
    // The clock reads the local variable by reference, so adding to it later moves the manager's
    // time on without waiting.
    Vessa::VESSAManager::setWallClock([&] { return ticks; });
    loadOneTarget("4");
    ASSERT_TRUE(Vessa::VESSAManager::ifAdvertShowCooled(kLevelEnd));  // first check: the table has its entry

    // The placement name is the part before the first bar: "levelend_it|more|text" cools
    // "levelend_it", and the rest is ignored.
    canvas().onAdFinished(Vessa::OptString("levelend_it|more|text"));
    EXPECT_TRUE(hasLine("VESSAMSG ButtonCanvas adver  onAdFinished set adfinish time placement levelend_it"));
    EXPECT_TRUE(log.contains("VESSAMSG VESSAManager adver setAdvertShowCoolingTime " + std::to_string(ticks) +
                             " placement levelend_it"));
    EXPECT_FALSE(Vessa::VESSAManager::ifAdvertShowCooled(kLevelEnd));
    ticks += 31LL * 10'000'000;  // the shipped cooling time is 30 s
    EXPECT_TRUE(Vessa::VESSAManager::ifAdvertShowCooled(kLevelEnd));

    // The placement had cooled down just before this call, so the refusal that follows comes from
    // this handler and its new start time, not from the first one.
    canvas().onAdFinished(3, kLevelEnd);
    EXPECT_TRUE(log.contains("setAdvertShowCoolingTime " + std::to_string(ticks) + " placement levelend_it"));
    EXPECT_FALSE(Vessa::VESSAManager::ifAdvertShowCooled(kLevelEnd));

    log.clear();
    // With an empty name the handler still writes its line, ending in a space after the number,
    // but there is no placement whose cooling could start.
    canvas().onAdFinished(3, "");
    EXPECT_TRUE(hasLine("VESSAMSG ButtonCanvas adver  onAdFinished 3 "));
    EXPECT_FALSE(log.contains("set adfinish time"));
    EXPECT_FALSE(log.contains("setAdvertShowCoolingTime"));
    canvas().onAdFinished(Vessa::OptString());
    EXPECT_TRUE(hasLine("VESSAMSG ButtonCanvas adver  onAdFinished "));
    EXPECT_FALSE(log.contains("set adfinish time"));
}

// --- before the service has been started -------------------------------------------------

struct UnstartedLosePanelTest : UnstartedServiceLevelTest {};

// With no service running, the ad request is answered by a log line and no video can become ready,
// so the panel falls back to "Retry". Level reports do not depend on the service start and are
// still sent.
TEST_F(UnstartedLosePanelTest, TheLevelPlaysAndOffersOnlyRetry) {
    setPref("Score", 30);
    loadLevel("4", [](eng::Scene& s) { target(s, 0, 0); });
    EXPECT_TRUE(
        log.contains("VESSAMSG VESSAManager adver ad manager not created, call init first; placement "
                     "pastlevel_rv"));
    EXPECT_EQ(levelReports("0").size(), 1u) << "the level start still reaches analytics";
    loseByMisses();
    EXPECT_FALSE(panelChild("WatchAd").activeSelf());
    EXPECT_TRUE(panelChild("Retry").activeSelf());
    EXPECT_EQ(levelReports("-1").size(), 1u);
    panelButton("Retry").click();
    // The restart needs two frames: the new scene is built after the first and started in the
    // second, and the start is what sends the second "0" report.
    frames(2);
    EXPECT_EQ(pref("Score"), 0);
    EXPECT_FALSE(canvas().lose);
    EXPECT_EQ(canvas().axes, 3);
    EXPECT_EQ(levelReports("0").size(), 2u);
}

}  // namespace
