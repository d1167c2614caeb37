// The nine adapters over the sandbox networks: requests, callbacks and their hand-over to
// the main thread.
#include "AdsFixture.h"

#include <algorithm>

#include "ads/AdvertNetworkFamily.h"
#include "ads/networks/AdmobSdk.h"
#include "ads/networks/SandboxScreen.h"
#include "ads/networks/TopOnSdk.h"
#include "ads/networks/UnitySdk.h"

namespace adtest {
namespace {

using ad::AdvertBaseController;
using ad::AdvertManager;
using sb::SandboxScreen;

// Builds the JSON object of one ad unit. The strings are pasted in unescaped, so `source` and `id`
// must hold no quotes, and `extra` must bring its own leading comma: with
// `,"bannerPosition":"TopCenter"` the object ends in
// `"showTimes":0,"bannerPosition":"TopCenter"}`.
std::string unit(const char* source, const char* id, int loadSecond = 0, int showTimes = 0,
                 const std::string& extra = "") {
    return std::string(R"({"source":")") + source + R"(","adid":")" + id + R"(","loadSecond":)" +
           std::to_string(loadSecond) + R"(,"showTimes":)" + std::to_string(showTimes) + extra + "}";
}

// Wraps units in a placement. `units` is the bare inside of the adList array, so several units are
// joined by the caller with commas, as in `unit(...) + "," + unit(...)`. The launch time is fixed
// at 0 and showing is on.
std::string placement(const char* name, const char* type, const std::string& units) {
    return std::string(R"({"name":")") + name + R"(","type":")" + type + R"(","launchTime":0,"show":true,"adList":[)" +
           units + "]}";
}

/// Index of the first log line containing `text`, or -1.
int lineIndex(const eng::LogCapture& log, const std::string& text) {
    // The search runs over one copy of the lines, so the index stays comparable with that of a
    // later call as long as the log only grows in between.
    const auto lines = log.lines();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].text.find(text) != std::string::npos) return static_cast<int>(i);
    // A caller that compares two indexes has to rule out -1 for the smaller one first, since a
    // missing line would otherwise count as the earlier one.
    return -1;
}

class AdvertAdaptersTest : public AdsTest {};

// Two interstitial placements and one rewarded placement with two units give four adapters over
// two kinds of receiver. A receiver that passed answers to the latest adapter alone would leave
// "a" and the first rewarded unit without theirs.
TEST_F(AdvertAdaptersTest, TopOnCallbacksReachTheAdapterOfTheirUnit) {
    // The client keeps one receiver per kind; each unit's answers still reach its own adapter.
    auto* m = managerWith(
        configWith("[" + placement("a", "Interstitial", unit("TopOn", "IT-A")) + "," +
                   placement("b", "Interstitial", unit("TopOn", "IT-B")) + "," +
                   placement("r", "RewardVideo", unit("TopOn", "RV-A") + "," + unit("TopOn", "RV-B")) + "]"));
    for (const char* name : {"a", "b", "r"}) ASSERT_TRUE(m->getPlacement(std::string(name))->load({}, {}));
    settle();
    for (const char* name : {"a", "b", "r"})
        for (const auto& c : m->getPlacement(std::string(name))->controllers()) {
            EXPECT_EQ(c->state(), AdvertBaseController::STATE_LOADED) << c->ID();
            // Exactly one line per name and ID: an answer handed to the wrong adapter would show
            // up as 0 for one unit and 2 for its neighbour. The ID is needed because both units of
            // "r" share the controller name.
            EXPECT_EQ(log_.count(c->Name() + " ID " + c->ID() + " source TopOn baseOnLoaded"), 1) << c->ID();
        }
}

// Compares two views of the same events: a listener placed directly on the network notes the
// thread it is called on, while the placement's listener notes the thread on which the adapters
// raise their events.
TEST_F(AdvertAdaptersTest, EveryBaseEventRunsOnTheMainThread) {
    auto* m =
        managerWith(configWith("[" + placement("pastlevel_rv", "RewardVideo", unit("Unity", "u_rewarded")) + "]"));
    auto* p = m->getPlacement(std::string("pastlevel_rv"));
    // A second listener of the network records where the network itself calls back.
    auto networkThreads = std::make_shared<std::vector<std::thread::id>>();
    // The owner is handed over with the listener and lives to the end of the test, past the last
    // settle, so the spy hears the whole show.
    auto owner = std::make_shared<int>(0);
    sb::UnityAdsListener spy;
    // The lambdas hold the vector by shared pointer, so it outlives any callback that still has
    // it. It has no lock; keep the reads after the last settle.
    spy.OnUnityAdsReady = [networkThreads](const std::string&) {
        networkThreads->push_back(std::this_thread::get_id());
    };
    spy.OnUnityAdsDidStart = spy.OnUnityAdsReady;
    spy.OnUnityAdsDidFinish = [networkThreads](const std::string&, sb::UnityShowResult) {
        networkThreads->push_back(std::this_thread::get_id());
    };
    sb::UnityAds::AddListener(owner, spy);

    // This listener is given to load, while the show below passes none. It still gets the events
    // of the show, which is why one list can cover the whole run.
    RecordingListener l;
    ASSERT_TRUE(p->load({}, l.ref()));
    (void)p->isLoaded();
    sb::Sandbox::flush();  // the network has answered on its own thread...
    // An adapter that called its listener straight from the network's callback would already have
    // put "loaded" in the list here.
    EXPECT_TRUE(l.names().empty());
    eng::MainThread::drain();  // ...and the answer is raised here
    EXPECT_EQ(l.names(), std::vector<std::string>{"loaded"});
    ASSERT_TRUE(p->show({}, {}));
    settle();
    SandboxScreen::advance(5.0);
    settle();
    EXPECT_EQ(l.names(), (std::vector<std::string>{"loaded", "showed", "rewarded", "finished", "loaded"}));
    for (const auto& e : *l.log()) EXPECT_EQ(e.thread, std::this_thread::get_id()) << e.name;
    // Ready, start and finish make at least three calls; the refill after the show can add
    // another. Without this check the loop below would pass on an empty list.
    ASSERT_GE(networkThreads->size(), 3u);
    for (const auto& t : *networkThreads) EXPECT_NE(t, std::this_thread::get_id());
}

// The order of the steps matters. For these units the fill begins with isLoaded(), not with
// load(), so the interstitial is asked and filled first, and only then is the fill rate dropped
// for the rewarded unit.
TEST_F(AdvertAdaptersTest, AUnityLoadFailureReachesOnlyItsUnitsAdapter) {
    auto* m = managerWith(configWith("[" + placement("i", "Interstitial", unit("Unity", "u_it")) + "," +
                                     placement("r", "RewardVideo", unit("Unity", "u_rewarded")) + "]"));
    auto* inters = m->getPlacement(std::string("i"));
    auto* rewarded = m->getPlacement(std::string("r"));
    ASSERT_TRUE(inters->load({}, {}));
    ASSERT_TRUE(rewarded->load({}, {}));
    (void)inters->isLoaded();
    settle();  // the interstitial unit is filled
    // Starts from the behaviour in force and changes the fill rate alone, so the network's other
    // settings stay as they were.
    sb::NetworkBehaviour never = sb::Sandbox::behaviour(sb::Sandbox::UNITY);
    never.fillRate = 0;
    sb::Sandbox::setBehaviour(sb::Sandbox::UNITY, never);
    (void)rewarded->isLoaded();
    settle();  // the rewarded unit is not
    EXPECT_EQ(rewarded->controllers()[0]->state(), AdvertBaseController::STATE_ERROR);
    EXPECT_EQ(rewarded->error(), std::string("No fill"));
    EXPECT_EQ(inters->controllers()[0]->state(), AdvertBaseController::STATE_LOADED);
    // No value at all, as opposed to an empty message, means that the placement has seen no error.
    EXPECT_EQ(inters->error(), std::nullopt);
    EXPECT_TRUE(inters->isLoaded());
    // A failure passed on to the wrong adapter would add a second event under this tag.
    EXPECT_EQ(reported("Unity-Interstitial").size(), 1u) << "only its own ready event";
    // The whole list is compared, so this also states that these Unity units report no request
    // event of their own.
    EXPECT_EQ(reported("Unity-RewardVideo"), std::vector<std::string>{"reporter,unity|ad-id,u_rewarded|"
                                                                      "event-name,onAdFailed|event-value,No fill"});
}

// The counterpart of the test above: a load failure belongs to one unit, a general error to all
// adapters that are listening.
TEST_F(AdvertAdaptersTest, AUnityErrorReachesEveryRegisteredAdapter) {
    auto* m = managerWith(configWith("[" + placement("i", "Interstitial", unit("Unity", "u_it")) + "," +
                                     placement("r", "RewardVideo", unit("Unity", "u_rewarded")) + "]"));
    for (const char* name : {"i", "r"}) ASSERT_TRUE(m->getPlacement(std::string(name))->load({}, {}));
    // The call takes a message and no unit, so an adapter has nothing by which to tell whether the
    // error concerns its own ad.
    sb::UnityAds::raiseError("network down");
    settle();
    for (const char* name : {"i", "r"})
        EXPECT_EQ(m->getPlacement(std::string(name))->controllers()[0]->state(), AdvertBaseController::STATE_ERROR);
    // One line from each of the two adapters. A count of 1 would mean that one had replaced the
    // other as the client's listener.
    EXPECT_EQ(log_.count("baseOnError network down"), 2);
    EXPECT_EQ(m->getPlacement(std::string("r"))->error(), std::string("network down"));
}

TEST_F(AdvertAdaptersTest, ACompletedUnityRewardedVideoRewardsThenFinishes) {
    auto* m =
        managerWith(configWith("[" + placement("pastlevel_rv", "RewardVideo", unit("Unity", "u_rewarded")) + "]"));
    auto* p = m->getPlacement(std::string("pastlevel_rv"));
    RecordingListener l;
    ASSERT_TRUE(p->load({}, l.ref()));
    (void)p->isLoaded();  // the client learns the unit and fills it
    settle();
    ASSERT_TRUE(p->isLoaded());
    ASSERT_TRUE(p->show({}, {}));
    settle();
    // Must hold before the next line, which reads through the result.
    ASSERT_TRUE(SandboxScreen::current());
    EXPECT_EQ(SandboxScreen::current()->kind, sb::AdKind::RewardedVideo);
    SandboxScreen::advance(5.0);
    settle();
    EXPECT_EQ(l.names(), (std::vector<std::string>{"loaded", "showed", "rewarded", "finished", "loaded"}));
    // The exact wording is part of the check. The finish text says "Interstitial" for a rewarded
    // unit too, and the same text goes out again as the event value of the report below.
    const int rewarded = lineIndex(log_, "UnityRewardController adver ID u_rewarded source Unity baseOnRewarded");
    const int finished = lineIndex(
        log_, "UnityRewardController adver ID u_rewarded source Unity baseOnFinish AdvertUnityInterstitial Finished");
    // If the reward line were missing, its index would be -1 and the comparison below would pass
    // for any finish line. A missing finish line needs no check of its own, since -1 is not
    // greater than an index of 0 or more.
    ASSERT_GE(rewarded, 0);
    EXPECT_GT(finished, rewarded);
    const auto params = reported("Unity-RewardVideo");
    // Searches the list instead of comparing all of it, so the other events of this unit and their
    // order stay open here.
    EXPECT_NE(
        std::find(params.begin(), params.end(),
                  "reporter,unity|ad-id,u_rewarded|event-name,onAdClosed|event-value,AdvertUnityInterstitial Finished"),
        params.end());
}

TEST_F(AdvertAdaptersTest, UnityShowResultsMapToBaseEvents) {
    struct Case {
        // True presses the close button at once; false lets the ad run for five seconds.
        bool closeEarly;
        // Chooses the placement type and the unit id together, so the two agree in each case.
        bool rewardedUnit;
        // Event names the listener gets from the show onwards, in order.
        std::vector<std::string> after;
    };
    const Case cases[] = {
        // The client fills the unit again after every show ("loaded" last).
        {true, true, {"showed", "finished", "loaded"}},               // skipped: no reward
        {false, false, {"showed", "finished", "loaded"}},             // interstitial completed
        {false, true, {"showed", "rewarded", "finished", "loaded"}},  // video completed
    };
    for (const auto& k : cases) {
        // Each case builds its manager anew, so the adapter and listener of one case cannot add
        // events to the next.
        resetAll();
        sb::Sandbox::setImmediate(true);
        auto* m = managerWith(configWith("[" +
                                         placement("p", k.rewardedUnit ? "RewardVideo" : "Interstitial",
                                                   unit("Unity", k.rewardedUnit ? "x_rewarded" : "x_it")) +
                                         "]"));
        auto* p = m->getPlacement(std::string("p"));
        (void)p->isLoaded();
        settle();
        // Listening starts with the show, after the first fill has arrived. The one "loaded" in
        // each expected list is therefore the refill and not the ad being shown.
        RecordingListener l;
        ASSERT_TRUE(p->show({}, l.ref()));
        settle();
        if (k.closeEarly) {
            // Pressed before any screen time has been advanced, so the video counts as skipped and
            // the expected list holds no reward.
            EXPECT_TRUE(SandboxScreen::closePressed());
        } else
            SandboxScreen::advance(5.0);
        // Flush comes before drain: it brings the network's answers to the main thread's queue,
        // and drain then runs them. The other way round, the answers would still be queued when
        // the names are read.
        sb::Sandbox::flush();
        eng::MainThread::drain();
        auto names = l.names();
        EXPECT_EQ(names, k.after);
    }
}

// Debug mode puts the sample unit in place of the configured one in ID(), in the request to the
// network and in the reports. Equals has to look past that substitution.
TEST_F(AdvertAdaptersTest, AdmobDebugModeUsesTheSampleUnitButEqualsComparesConfiguredIds) {
    auto* m = managerWith(configWith("[" + placement("rv", "RewardVideo", unit("Admob", "my-rv")) + "]"), true);
    auto& c = *m->getPlacement(std::string("rv"))->controllers()[0];
    const std::string sample = "ca-app-pub-3940256099942544/1033173712";
    EXPECT_EQ(c.ID(), sample);
    ASSERT_TRUE(c.load({}, nullptr));
    EXPECT_EQ(sb::MobileAds::createdUnitIds(), std::vector<std::string>{sample});
    EXPECT_EQ(reported("Admob-RewardVideo"),
              std::vector<std::string>{"reporter,unity|ad-id," + sample + "|event-name,request"});

    // Parsed from the same text as the manager's unit, so any difference between the adapters
    // comes from the debug flag or the type, not from the entry.
    const auto same = *ad::AdvertEntry::parse(unit("Admob", "my-rv"));
    const auto other = *ad::AdvertEntry::parse(unit("Admob", "other-rv"));
    const ad::AdvertNetworkFamily& admob = *ad::findAdvertNetworkFamily("Admob");
    const auto plain = admob.rewardedVideo(same, std::nullopt, std::nullopt, false);
    const auto debugOther = admob.rewardedVideo(other, std::nullopt, std::nullopt, true);
    const auto inters = admob.interstitial(same, std::nullopt, std::nullopt, true);
    EXPECT_EQ(plain->ID(), "my-rv");
    // Here ID() differs (the sample against "my-rv") but the configured ids match, so the two are
    // equal. With `debugOther` it is the reverse: ID() is the same, the configured ids are not.
    // Comparing ID() would get both wrong.
    EXPECT_TRUE(c.Equals(*plain));
    EXPECT_EQ(debugOther->ID(), c.ID());
    EXPECT_FALSE(c.Equals(*debugOther));
    EXPECT_FALSE(c.Equals(*inters));  // same ids, other type
}

TEST_F(AdvertAdaptersTest, AdmobBannerCountsAsLoadedBeforeItsFirstAd) {
    auto* m = managerWith(configWith("[" + placement("ban", "Banner", unit("Admob", "b", 60)) + "]"));
    auto* p = m->getPlacement(std::string("ban"));
    // Nothing has been loaded yet. A caller therefore cannot take a true answer for this banner as
    // proof that an ad is there.
    EXPECT_TRUE(p->isLoaded());
    ASSERT_TRUE(p->load({}, {}));
    settle();
    const auto banners = SandboxScreen::banners();
    // No show() was called: for a banner, load is enough to bring it on screen.
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0].edge, sb::BannerEdge::Bottom);
    EXPECT_TRUE(p->close());
    // Checked without a settle, so the banner has to be gone by the time close() returns.
    EXPECT_TRUE(SandboxScreen::banners().empty());
}

TEST_F(AdvertAdaptersTest, ATopOnBannerGoesOnScreenWhenItsAdArrives) {
    // The position is matched with its exact case: "TopCenter" gives the top edge, while
    // "topcenter" and a missing entry both fall back to the bottom.
    const std::pair<const char*, sb::BannerEdge> cases[] = {
        {R"(,"bannerPosition":"TopCenter")", sb::BannerEdge::Top},
        {R"(,"bannerPosition":"topcenter")", sb::BannerEdge::Bottom},
        {R"(,"bannerPosition":"BottomCenter")", sb::BannerEdge::Bottom},
        {"", sb::BannerEdge::Bottom},
    };
    for (const auto& [extra, edge] : cases) {
        SCOPED_TRACE(extra);
        resetAll();
        sb::Sandbox::setImmediate(true);
        auto* m = managerWith(
            configWith("[" + placement("setupbanner_position", "Banner", unit("TopOn", "tb", 0, 0, extra)) + "]"));
        // The call names no placement; the config's one placement, "setupbanner_position", is what
        // it loads. The returned task is resumed by hand, and a single resume has to finish it,
        // because its result is read on the next line but one.
        auto task = m->LoadSetupBanner({}, {});
        task.resumeNow();
        EXPECT_EQ(task.result(), true);
        settle();
        const auto banners = SandboxScreen::banners();
        ASSERT_EQ(banners.size(), 1u);
        EXPECT_EQ(banners[0].edge, edge);
        EXPECT_EQ(banners[0].network, "TopOn");
        EXPECT_TRUE(log_.contains("VESSAMSG TopOnBannerController adver Developer callback onAdImpress :tb"));
        // Closing at the end of each case is checked as well: the banner leaves the screen in the
        // same call.
        EXPECT_TRUE(m->CloseSetupBanner());
        EXPECT_TRUE(SandboxScreen::banners().empty());
    }
}

TEST_F(AdvertAdaptersTest, ClosingAnInterstitialAdapterDoesNotDismissTheAdOnScreen) {
    auto* m = managerWith(configWith("[" + placement("levelend_it", "Interstitial", unit("TopOn", "it", 60, 1)) + "]"));
    auto* p = m->getPlacement(std::string("levelend_it"));
    RecordingListener l;
    ASSERT_TRUE(p->load({}, l.ref()));
    settle();
    ASSERT_TRUE(p->show({}, {}));
    settle();
    // True although the ad stays up: closing the placement leaves the full-screen ad to the
    // player, and its finish event still has to come through afterwards.
    EXPECT_TRUE(p->close());
    ASSERT_TRUE(SandboxScreen::fullScreenShowing());
    EXPECT_FALSE(SandboxScreen::closePressed());  // no close button in the first 2 s
    SandboxScreen::advance(2.0);
    EXPECT_TRUE(SandboxScreen::closePressed());
    settle();
    // showTimes 1: the show asked for a new ad at once, which arrived while the ad was up.
    EXPECT_EQ(l.names(), (std::vector<std::string>{"loaded", "showed", "loaded", "finished"}));
    // The finish belongs to the first ad. It must not undo the loaded state that the second one,
    // already waiting, has set.
    EXPECT_EQ(p->controllers()[0]->state(), AdvertBaseController::STATE_LOADED);
}

TEST_F(AdvertAdaptersTest, LoadFailuresEndAtThePlacement) {
    sb::NetworkBehaviour never;
    never.fillRate = 0;
    never.loadErrorMessage = "No fill";
    // Both networks have to fail; a fill from either would leave the placement with something to
    // show.
    for (const char* n : {sb::Sandbox::TOPON, sb::Sandbox::ADMOB}) sb::Sandbox::setBehaviour(n, never);
    auto* m = managerWith(configWith(
        "[" + placement("levelend_it", "Interstitial", unit("TopOn", "t") + "," + unit("Admob", "a")) + "]"));
    auto* p = m->getPlacement(std::string("levelend_it"));
    RecordingListener l;
    // True says that the requests went out, not that an ad will come: both units fail in the
    // settle below.
    ASSERT_TRUE(p->load({}, l.ref()));
    settle();
    // The listener is told nothing about failed loads. They can be seen in the log, in the
    // adapters' states and in the refused show.
    EXPECT_TRUE(l.names().empty());
    EXPECT_TRUE(log_.contains(eng::LogChannel::Error,
                              "VESSAMSG TopOnIntersController adver Interstitial onError message No fill"));
    // This adapter puts the network's error code before the message, whereas the TopOn line above
    // has the message alone.
    EXPECT_TRUE(
        log_.contains(eng::LogChannel::Error, "VESSAMSG AdmobIntersController Interstitial onError message 3 No fill"));
    for (auto& c : p->controllers()) EXPECT_EQ(c->state(), AdvertBaseController::STATE_ERROR);
    EXPECT_FALSE(p->show({}, {}));
}

TEST_F(AdvertAdaptersTest, NetworksStartWithTheServiceChannelAndDebugFlag) {
    // Comes before the manager is made, because the networks start with the manager and TopOn is
    // given the channel at that point.
    ASSERT_TRUE(Vessa::VESSAManager::readGbConfig(std::string(R"({"channel":"desktop"})")));
    // The placement list is empty, so the start of the networks does not depend on any placement
    // using them.
    managerWith(configWith("[]"), true);
    EXPECT_EQ(sb::TopOnSdk::channel(), "desktop");
    EXPECT_TRUE(sb::TopOnSdk::logDebug());
    EXPECT_TRUE(sb::UnityAds::testMode());
    EXPECT_EQ(sb::UnityAds::gameId(), "unity-game");
    EXPECT_TRUE(log_.contains("initVendor init TopOn channel desktop appid app-1 appkey "));
    EXPECT_TRUE(log_.contains("ifdebug True"));
    EXPECT_FALSE(log_.contains("initVendor init admob status"));  // the answer comes later...
    settle();
    EXPECT_TRUE(log_.contains("VESSAMSG AdvertManager initVendor init admob status Ready"));  // ...on this thread
}

TEST_F(AdvertAdaptersTest, TopOnBannerRequestsTheScreenWidthInPixels) {
    auto* m = managerWith(configWith("[" + placement("ban", "Banner", unit("TopOn", "tb")) + "]"));
    ASSERT_TRUE(m->getPlacement(std::string("ban"))->load({}, {}));
    // Read straight after load with no settle: the size goes out with the request and not with the
    // answer.
    EXPECT_EQ(sb::TopOnSdk::lastBannerSize().height, 100);
    EXPECT_TRUE(sb::TopOnSdk::lastBannerSize().inPixels);
    EXPECT_TRUE(log_.contains("VESSAMSG TopOnBannerController adver VESSATopOnBannerController load with tb"));
}

TEST_F(AdvertAdaptersTest, TopOnShowFailuresOfInterstitialsOnlyLogButRewardedOnesAreErrors) {
    auto* m = managerWith(configWith("[" + placement("it", "Interstitial", unit("TopOn", "t-it")) + "," +
                                     placement("rv", "RewardVideo", unit("TopOn", "t-rv")) + "]"));
    for (const char* name : {"it", "rv"}) ASSERT_TRUE(m->getPlacement(std::string(name))->load({}, {}));
    settle();
    // Changed only after both ads have arrived, so the loads succeed and the shows alone fail.
    auto b = sb::Sandbox::behaviour(sb::Sandbox::TOPON);
    b.showFailRate = 1.0;
    b.showErrorMessage = "render failed";
    sb::Sandbox::setBehaviour(sb::Sandbox::TOPON, b);
    // Both shows return true, since the failure is reported later through a callback. A caller
    // cannot read success from the return value.
    for (const char* name : {"it", "rv"}) ASSERT_TRUE(m->getPlacement(std::string(name))->show({}, {}));
    settle();
    EXPECT_TRUE(
        log_.contains(eng::LogChannel::Error,
                      "VESSAMSG TopOnIntersController adver Developer callback onInterstitialAdFailedToShow :t-it"));
    // The failed show leaves the state at loaded, so this adapter still counts as having an ad;
    // the rewarded one below goes to the error state and keeps the message.
    EXPECT_EQ(m->getPlacement(std::string("it"))->controllers()[0]->state(), AdvertBaseController::STATE_LOADED);
    EXPECT_TRUE(log_.contains(eng::LogChannel::Error,
                              "VESSAMSG TopOnRewaredController adver Rewardvideo onErrorShow message render failed"));
    EXPECT_EQ(m->getPlacement(std::string("rv"))->controllers()[0]->state(), AdvertBaseController::STATE_ERROR);
    EXPECT_EQ(m->getPlacement(std::string("rv"))->error(), std::string("render failed"));
    EXPECT_FALSE(SandboxScreen::fullScreenShowing());
}

TEST_F(AdvertAdaptersTest, AdmobInterstitialReloadsAtTheCloseOfTheShowThatAskedForIt) {
    // showTimes 1: the show asks for a new ad at once, but a destroyed interstitial reports
    // no close, so the adapter makes the new object only once the shown one has closed.
    auto* m = managerWith(configWith("[" + placement("it", "Interstitial", unit("Admob", "a-it", 0, 1)) + "]"));
    auto* p = m->getPlacement(std::string("it"));
    RecordingListener l;
    ASSERT_TRUE(p->load({}, l.ref()));
    settle();
    ASSERT_TRUE(p->show({}, {}));
    settle();
    EXPECT_TRUE(log_.contains("AdmobIntersController ID a-it source Admob showDate touch, reload"));
    // One object so far, although the reload has already been logged: the wish is kept until the
    // close.
    EXPECT_EQ(sb::MobileAds::createdUnitIds(), std::vector<std::string>{"a-it"}) << "not while it is on screen";
    SandboxScreen::advance(5.0);  // nobody taps: it closes by itself
    settle();
    EXPECT_EQ(sb::MobileAds::createdUnitIds(), (std::vector<std::string>{"a-it", "a-it"}));
    // "finished" comes before the second "loaded". A TopOn interstitial with the same showTimes
    // gives them the other way round, because its new ad may arrive while the old one is still up.
    EXPECT_EQ(l.names(), (std::vector<std::string>{"loaded", "showed", "finished", "loaded"}));
    EXPECT_TRUE(p->isLoaded());
    EXPECT_EQ(reported("Admob-Interstitial").back(), "reporter,unity|ad-id,a-it|event-name,onAdReady");
}

TEST_F(AdvertAdaptersTest, ShippedPlacementsServeALevelEndAndARevive) {
    // Takes the manager directly instead of through managerWith, so no test config is put in and
    // the placement names below have to exist in the data the manager finds itself.
    auto* m = AdvertManager::getInstance(std::string("Timberline"), std::string("desc"), false);
    for (const char* name : {"levelend_it", "pastlevel_rv"}) {
        SCOPED_TRACE(name);
        auto* p = m->getPlacement(std::string(name));
        RecordingListener l;
        ASSERT_TRUE(p->load({}, l.ref()));
        (void)p->isLoaded();
        settle();
        ASSERT_TRUE(p->isLoaded());
        ASSERT_TRUE(p->show({}, {}));
        settle();
        ASSERT_TRUE(SandboxScreen::fullScreenShowing());
        // Plays the ad in steps of a sixtieth of a second until it closes. The limit of 600 steps
        // is ten seconds and keeps the test from hanging on an ad that stays open; "finished"
        // would then be missing below.
        for (int frame = 0; frame < 600 && SandboxScreen::fullScreenShowing(); ++frame)
            SandboxScreen::advance(1.0 / 60.0);
        settle();
        const auto names = l.names();
        EXPECT_NE(std::find(names.begin(), names.end(), "finished"), names.end());
        // Compares two truth values, so it asks for a reward from "pastlevel_rv" and equally for
        // none from "levelend_it".
        EXPECT_EQ(std::find(names.begin(), names.end(), "rewarded") != names.end(),
                  std::string(name) == "pastlevel_rv");
    }
}

// A queued callback runs after its adapter is gone, so it has to find out at that moment whether
// the adapter still exists. One that simply kept a pointer would use a destroyed object in the
// drain below.
TEST_F(AdvertAdaptersTest, ACallbackForAnAdapterThatHasEndedIsDropped) {
    auto* m = managerWith(configWith("[" + placement("it", "Interstitial", unit("TopOn", "gone")) + "]"));
    ASSERT_TRUE(m->getPlacement(std::string("it"))->load({}, {}));
    sb::Sandbox::flush();    // the answer is on the main thread's queue...
    AdvertManager::reset();  // ...when its adapter ends
    eng::MainThread::drain();
    // Neither the adapter's own log line nor that of the base event may appear, so the callback
    // has to stop before it does any work.
    EXPECT_FALSE(log_.contains("Interstitial onInteractionAdLoad gone"));
    EXPECT_FALSE(log_.contains("baseOnLoaded"));
}

TEST_F(AdvertAdaptersTest, AnExpiredUnityAdIsReplacedBeforeItIsShownAgain) {
    for (const char* type : {"Interstitial", "RewardVideo"}) {
        resetAll();
        sb::Sandbox::setImmediate(true);
        auto* m = managerWith(configWith("[" + placement("p", type, unit("Unity", "u_unit", 60)) + "]"));
        auto* p = m->getPlacement(std::string("p"));
        ASSERT_TRUE(p->load({}, {}));
        EXPECT_FALSE(p->isLoaded());  // the client learns the unit now
        settle();
        EXPECT_TRUE(p->isLoaded());
        advanceSeconds(3600);
        // The question has a side effect: finding the ad too old, it also starts the reload that
        // the next line looks for in the log.
        EXPECT_FALSE(p->isLoaded()) << type << ": an hour-old ad is expired";
        EXPECT_TRUE(log_.contains("ID u_unit source Unity CacheTime touch, reload"));
        EXPECT_FALSE(p->isLoaded()) << type << ": and stays so until the client has a fresh one";
        // The expired ad is not used as a stopgap while its replacement is under way.
        EXPECT_FALSE(p->show({}, {}));
        settle();
        EXPECT_TRUE(p->isLoaded()) << type;
        // The age is now 60 with a loadSecond of 60, which does not yet count as expired. Measured
        // from the first ad's arrival it would be 3660, and the ad would be refused.
        advanceSeconds(60);
        EXPECT_TRUE(p->isLoaded()) << type << ": the fresh ad's age counts from its arrival";
    }
}

TEST_F(AdvertAdaptersTest, AnAdLoadedInTheFutureCountsAsExpired) {
    // A clock set back two hours after a load kept the cached ad for ever.
    resetAll();
    sb::Sandbox::setImmediate(true);
    auto* m = managerWith(configWith("[" + placement("p", "Interstitial", unit("Unity", "u_unit", 60)) + "]"));
    auto* p = m->getPlacement(std::string("p"));
    ASSERT_TRUE(p->load({}, {}));
    (void)p->isLoaded();  // the client learns the unit now
    settle();
    ASSERT_TRUE(p->isLoaded());
    // The ad's age becomes -7200 seconds. A check for "older than the limit" alone would not
    // trigger on a negative age until the clock had caught up.
    advanceSeconds(-2 * 3600);
    EXPECT_FALSE(p->isLoaded());
    EXPECT_TRUE(log_.contains("ID u_unit source Unity CacheTime touch, reload"));
}

}  // namespace
}  // namespace adtest

namespace adtest {
namespace {

// Tests of requests over time: time-outs, late answers and the wait after failures. They move the
// clock by hand, so 30 seconds or five minutes cost no real time.
class AdvertLoadTimingTest : public AdsTest {
protected:
    /// The one controller of the placement "p", with a unit of `source` and `type`.
    ad::AdvertPlacement* placementOf(const char* source, const char* type, int loadSecond) {
        // The returned pointer goes with the manager made here, so fetch it again after each
        // resetAll, as the loops below do.
        auto* m = managerWith(configWith("[" + placement("p", type, unit(source, "unit-1", loadSecond)) + "]"));
        return m->getPlacement(std::string("p"));
    }
    // Counts the requests reported under a tag of the form "TopOn-Interstitial", that is, source
    // and type. This shows whether a load really reached the network, which its return value does
    // not.
    int requests(const std::string& eventTag) const {
        int n = 0;
        for (const auto& r : reported(eventTag)) n += r.find("event-name,request") != std::string::npos;
        return n;
    }
};

TEST_F(AdvertLoadTimingTest, ARequestWithoutAnAnswerFailsAfter30SecondsAndIsAskedAgain) {
    struct Case {
        const char* source;
        const char* type;
        const char* eventTag;
        bool byFrame;  ///< noticed by the next frame; else by the next ask
    };
    for (const Case& k :
         {Case{"TopOn", "Interstitial", "TopOn-Interstitial", true},
          Case{"Admob", "RewardVideo", "Admob-RewardVideo", false}, Case{"Unity", "Banner", "Unity-Banner", true}}) {
        resetAll();
        sb::Sandbox::setImmediate(true);
        auto* p = placementOf(k.source, k.type, 60);  // the answer waits for a settle that never comes
        ASSERT_TRUE(p->load({}, {}));
        auto& c = *p->controllers()[0];
        // One second short of the limit. The frame, the question and the repeated load that follow
        // are three chances to give up or ask again too early, and none of them may.
        advanceSeconds(29);
        eng::MainThread::drain();
        (void)p->isLoaded();
        ASSERT_TRUE(p->load({}, {}));
        EXPECT_EQ(c.state(), AdvertBaseController::STATE_LOADING) << k.eventTag;
        EXPECT_EQ(requests(k.eventTag), 1) << k.eventTag << ": nothing more while the request is young";
        // Completes 30 seconds exactly, so the limit itself already counts as timed out.
        advanceSeconds(1);
        if (k.byFrame) {
            eng::MainThread::drain();  // the unit fails with nobody asking
            EXPECT_EQ(c.state(), AdvertBaseController::STATE_ERROR) << k.eventTag;
        }
        (void)p->isLoaded();
        // For the types that expire, the isLoaded() above has noticed the failure and sent the new
        // request in one go. The error text stays readable although the adapter is loading again.
        EXPECT_EQ(p->error(), std::string("load timeout")) << k.eventTag;
        const auto events = reported(k.eventTag);
        EXPECT_NE(std::find(events.begin(), events.end(),
                            "reporter,unity|ad-id,unit-1|event-name,onAdFailed|event-value,load timeout"),
                  events.end())
            << k.eventTag;
        const bool banner = std::string(k.type) == "Banner";  // banners do not expire: the next load asks
        if (banner) {
            ASSERT_TRUE(p->load({}, {}));
        }
        EXPECT_EQ(requests(k.eventTag), 2) << k.eventTag << ": asked again";
        EXPECT_EQ(c.state(), AdvertBaseController::STATE_LOADING) << k.eventTag;
        settle();
        EXPECT_EQ(c.state(), AdvertBaseController::STATE_LOADED) << k.eventTag;
        // The unit's figures for the inspector: a time-out is an error of its own kind.
        const ad::AdvertUnitStats& st = c.stats();
        EXPECT_EQ(st.requests, 2) << k.eventTag;
        // The timed-out request's late answer is dropped; the new request's fills.
        EXPECT_EQ(st.fills, 1) << k.eventTag;
        EXPECT_EQ(st.errors, 1) << k.eventTag;
        // The same failure as the one in `errors`: a time-out is counted in both figures, so the
        // two must not be added up.
        EXPECT_EQ(st.timeouts, 1) << k.eventTag;
        EXPECT_EQ(st.lastError, std::string("load timeout")) << k.eventTag;
    }
}

TEST_F(AdvertLoadTimingTest, TheLateAnswerOfATimedOutRequestIsDroppedNotTakenForTheNextOne) {
    struct Case {
        const char* what;
        int answerAfter;  ///< seconds after the first request when the answers come
        bool lateFill;    ///< the first request's answer: a fill or a failure
        bool askedAgain;  ///< a second request (that fills) went out after the time-out
        int fills;        ///< fills counted once the answers are in
        bool late;        ///< an answer was dropped as late
    };
    // Every case times out at 30 seconds and is answered later. At 42 seconds the answer is 12
    // seconds behind the time-out and is recognised as late; at 125 it is past the two minutes and
    // treated like any other answer.
    const Case cases[] = {
        {"late fill, nothing asked since", 42, true, false, 0, true},
        {"late fill while the next request waits: the next one's own answer fills", 42, true, true, 1, true},
        {"late failure while the next request waits: no second error", 42, false, true, 1, true},
        {"an answer two minutes after its request is taken as it comes", 125, true, false, 1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        resetAll();
        // The first three cases look for the same text with "42 seconds", so a line left by one
        // would satisfy the next.
        log_.clear();
        sb::Sandbox::setImmediate(true);
        sb::NetworkBehaviour b = sb::Sandbox::behaviour(sb::Sandbox::TOPON);
        b.fillRate = k.lateFill ? 1.0 : 0.0;  // decided when asked; answered at the flush below
        sb::Sandbox::setBehaviour(sb::Sandbox::TOPON, b);
        auto* p = placementOf("TopOn", "Interstitial", 3600);
        auto& c = *p->controllers()[0];
        ASSERT_TRUE(p->load({}, {}));
        advanceSeconds(30);
        // Drain and not settle: the time-out has to be noticed while the network's answer is still
        // held back.
        eng::MainThread::drain();
        ASSERT_EQ(c.state(), AdvertBaseController::STATE_ERROR);
        if (k.askedAgain) {
            // Applies to the second request alone, because the first one's outcome was settled
            // when it was asked. In the third case this gives a late failure followed by a fill.
            b.fillRate = 1.0;
            sb::Sandbox::setBehaviour(sb::Sandbox::TOPON, b);
            ASSERT_TRUE(p->load({}, {}));
            ASSERT_EQ(c.state(), AdvertBaseController::STATE_LOADING);
        }
        // The clock already stands at 30, so this adds the rest: 12 seconds for an answer at 42,
        // 95 for one at 125.
        advanceSeconds(k.answerAfter - 30);
        settle();  // the answers, oldest first
        EXPECT_EQ(c.stats().fills, k.fills);
        // Holds for the late failure as well, which must not count as a second error or end the
        // request that is still waiting.
        EXPECT_EQ(c.stats().errors, 1) << "the time-out only";
        // Loaded exactly when a fill was counted; a dropped fill leaves the unit in the error
        // state of its time-out.
        EXPECT_EQ(c.state() == AdvertBaseController::STATE_LOADED, k.fills == 1);
        if (k.fills == 1) {
            // In the second case the request went out at 30 and its answer came at 42: the age is
            // 0, not 12 or 42.
            EXPECT_EQ(c.loadAgeSeconds(), 0.0) << "a fill's age counts from its own answer";
        }
        EXPECT_EQ(log_.contains("late answer to a load that timed out, " + std::to_string(k.answerAfter) +
                                " seconds after its request: dropped"),
                  k.late);
    }
}

TEST_F(AdvertLoadTimingTest, RepeatedFailuresOfAUnitBackOffUpToFiveMinutes) {
    sb::NetworkBehaviour never = sb::Sandbox::behaviour(sb::Sandbox::TOPON);
    never.fillRate = 0;
    sb::Sandbox::setBehaviour(sb::Sandbox::TOPON, never);
    auto* p = placementOf("TopOn", "Interstitial", 0);
    // The wait before each request: none for the first and after one failure, then doubling.
    const int waits[] = {0, 0, 10, 20, 40, 80, 160, 300, 300};
    int asked = 0;
    for (int wait : waits) {
        // For a wait of 10 the clock moves 9 seconds, a load is tried and must not reach the
        // network, and then the last second is added. Waits of 0 leave no room for an early try.
        if (wait > 1) {
            advanceSeconds(wait - 1);
            // Returns true although no request goes out, so the count on the next line is what
            // shows the wait being kept.
            ASSERT_TRUE(p->load({}, {}));
            EXPECT_EQ(requests("TopOn-Interstitial"), asked) << "a second early after a wait of " << wait;
            advanceSeconds(1);
        } else {
            advanceSeconds(wait);
        }
        ASSERT_TRUE(p->load({}, {}));
        EXPECT_EQ(requests("TopOn-Interstitial"), ++asked) << "after a wait of " << wait;
        settle();
        ASSERT_EQ(p->controllers()[0]->state(), AdvertBaseController::STATE_ERROR);
    }
    sb::Sandbox::setBehaviour(sb::Sandbox::TOPON, sb::NetworkBehaviour{1.0, 0, 0});
    // Nine failures in a row have brought the wait to its maximum, so the full 300 seconds must
    // pass before the filling request is sent.
    advanceSeconds(300);
    ASSERT_TRUE(p->load({}, {}));
    settle();
    ASSERT_TRUE(p->isLoaded());
    sb::Sandbox::setBehaviour(sb::Sandbox::TOPON, never);
    for (int i = 0; i < 2; ++i) {  // a success starts the count again: no wait after one failure
        // The first round asks although an ad is loaded, and fails; the second asks at once after
        // that one failure. Had the old count gone on, the second would have been held back for
        // 300 seconds.
        ASSERT_TRUE(p->load({}, {}));
        settle();
    }
    // Nine requests from the loop over the waits and three since then make 12.
    EXPECT_EQ(requests("TopOn-Interstitial"), asked + 3) << "the filled one and two failing ones";
}

}  // namespace
}  // namespace adtest
