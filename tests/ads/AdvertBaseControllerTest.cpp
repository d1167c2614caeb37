// The controller base: cache lifetime in seconds, show-count reloads, pending shows, and
// the analytics event of each life-cycle step.
#include "AdsFixture.h"

#include <functional>

namespace adtest {
namespace {

using ad::AdvertBaseController;
using ad::AdvertManager;

// The tests play the network's part: they call the baseOn steps on a FakeController by hand and
// read its loads and shows counters to see what the base class asked for.
class AdvertBaseControllerTest : public AdsTest {};

TEST_F(AdvertBaseControllerTest, CachedAdExpiresAfterLoadSecondWholeSeconds) {
    FakeController c("u", AdvertManager::ADTYPE_REWARDVIDEO, 60);
    EXPECT_FALSE(c.Loaded());  // never loaded: counts as expired and asks for an ad
    EXPECT_EQ(c.loads, 1);
    c.baseOnLoaded();
    // The limit is inclusive: with a lifetime of 60 the ad is still fresh at 60 s and stale at 61
    // s. The stale row has to come last, because nothing completes a load after it and later rows
    // would start from an expired ad.
    const std::pair<int, bool> ages[] = {{0, true}, {1, true}, {30, true}, {59, true}, {60, true}, {61, false}};
    int at = 0;
    for (const auto& [age, fresh] : ages) {
        // Ages count from baseOnLoaded, while the clock moves by differences (0, 1, 29, 29, 1, 1),
        // so the rows must be in ascending order.
        advanceSeconds(age - at);
        at = age;
        // The never-loaded check above has already raised loads to 1, so each row compares the
        // difference, not the total.
        const int before = c.loads;
        EXPECT_EQ(c.Loaded(), fresh) << age << " s";
        EXPECT_EQ(c.loads - before, fresh ? 0 : 1) << age << " s";
    }
    EXPECT_TRUE(log_.contains(eng::LogChannel::Error,
                              "VESSAMSG AdvertBaseController FakeController ID u source Fake "
                              "CacheTime touch, reload"));
}

TEST_F(AdvertBaseControllerTest, CacheLifetimeIsNotAppliedWhereItDoesNotCount) {
    struct Case {
        int type;
        int loadSecond;
    };
    // The first two rows switch the lifetime off by value, with zero and a negative number. The
    // last two carry a valid 60 that is ignored because of the placement type.
    for (const Case& k : {Case{AdvertManager::ADTYPE_INTERSTITIAL, 0}, Case{AdvertManager::ADTYPE_REWARDVIDEO, -5},
                          Case{AdvertManager::ADTYPE_BANNER, 60}, Case{AdvertManager::ADTYPE_SPLASH, 60}}) {
        FakeController c("u", k.type, k.loadSecond);
        EXPECT_TRUE(c.Loaded()) << k.type;  // even before any load
        c.baseOnLoaded();
        // Ten days is 864000 s, far past the 60 s that two of the cases carry.
        advanceSeconds(10 * 24 * 3600);
        EXPECT_TRUE(c.Loaded()) << k.type;
        EXPECT_EQ(c.loads, 0) << k.type;
    }
}

TEST_F(AdvertBaseControllerTest, ShowCountReloadsOnceTheLimitIsReached) {
    // Each row holds a limit and the running total of loads after shows 1, 2 and 3. With limit 2
    // the first show asks for nothing, the second reaches the limit (1), and the third asks again
    // (2) because no load has completed in between.
    const std::pair<int, std::vector<int>> cases[] = {
        {1, {1, 2, 3}},  // every show asks for a new ad
        {2, {0, 1, 2}},  // from the second show on, until the next load completes
        {0, {0, 0, 0}},  // no limit
    };
    for (const auto& [limit, loadsAfterShow] : cases) {
        FakeController c("u", AdvertManager::ADTYPE_INTERSTITIAL, 0, limit);
        c.baseOnLoaded();
        for (std::size_t i = 0; i < loadsAfterShow.size(); ++i) {
            c.baseOnShowed();
            EXPECT_EQ(c.loads, loadsAfterShow[i]) << "limit " << limit << " show " << i + 1;
        }
        // A completed load sets the show count back to zero; without that the next ad would
        // inherit the shows of the old one.
        c.baseOnLoaded();
        EXPECT_EQ(c.showTimes(), 0);
    }
    // Limit 1 would make an interstitial reload on its first show, so zero loads here means that
    // the type exempts the banner.
    FakeController banner("b", AdvertManager::ADTYPE_BANNER, 0, 1);
    banner.baseOnShowed();
    EXPECT_EQ(banner.loads, 0);
}

TEST_F(AdvertBaseControllerTest, LoadAndShowOnAFreshAdShowsAtOnce) {
    FakeController c("u");
    c.baseOnLoaded();
    // The result is true on the waiting path as well, so the shows and loads counters are what
    // tell the two paths apart.
    EXPECT_TRUE(c.loadAndShow({}, nullptr));
    EXPECT_EQ(c.shows, 1);
    EXPECT_EQ(c.loads, 0);
}

TEST_F(AdvertBaseControllerTest, LoadAndShowWithoutAnAdShowsWhenTheLoadCompletes) {
    FakeController c("u");
    // With ready false, loadAndShow has to start a load and remember the show.
    c.ready = false;
    EXPECT_TRUE(c.loadAndShow({}, nullptr));
    EXPECT_EQ(c.loads, 1);
    EXPECT_TRUE(c.ifLoadAndShow());
    c.ready = true;
    c.baseOnLoaded();
    EXPECT_EQ(c.shows, 1);
    // Asking the ad to show and hearing that it appeared are separate steps: shows is already 1
    // here, and the pending flag is checked as dropped after baseOnShowed.
    c.baseOnShowed();
    EXPECT_FALSE(c.ifLoadAndShow());
}

TEST_F(AdvertBaseControllerTest, ErrorAndFinishDropThePendingShowAndTheHost) {
    // Pass 0 ends the attempt with an error, pass 1 with a finish. Both must clear the pending
    // show, or a later load would put up an ad nobody is waiting for; they differ in the state
    // left behind.
    for (int which = 0; which < 2; ++which) {
        FakeController c("u");
        c.ready = false;
        (void)c.loadAndShow({}, nullptr);
        if (which == 0)
            c.baseOnError(std::string("x"));
        else
            c.baseOnFinish(std::string("y"));
        EXPECT_FALSE(c.ifLoadAndShow());
        EXPECT_EQ(c.state(), which == 0 ? AdvertBaseController::STATE_ERROR : AdvertBaseController::STATE_IDLE);
    }
}

// params is the tail of the reported map, after the "reporter,unity" pair that all rows share.
struct EventCase {
    const char* what;
    std::function<void(FakeController&)> raise;
    const char* params;
};

TEST_F(AdvertBaseControllerTest, EachEventIsReportedWithItsMap) {
    // The event-value pair appears when the step passes a text and is left out altogether for
    // nullopt, not written with an empty value.
    const EventCase cases[] = {
        {"request", [](FakeController& c) { c.baseOnRequest(); }, "|ad-id,u1|event-name,request"},
        {"loaded", [](FakeController& c) { c.baseOnLoaded(); }, "|ad-id,u1|event-name,onAdReady"},
        {"showed", [](FakeController& c) { c.baseOnShowed(); }, "|ad-id,u1|event-name,onAdShow"},
        {"clicked", [](FakeController& c) { c.baseOnClicked(); }, "|ad-id,u1|event-name,onAdClick"},
        {"rewarded", [](FakeController& c) { c.baseOnRewarded(std::string("gold")); },
         "|ad-id,u1|event-name,onAdRewarded"},
        {"error", [](FakeController& c) { c.baseOnError(std::string("no fill")); },
         "|ad-id,u1|event-name,onAdFailed|event-value,no fill"},
        {"error none", [](FakeController& c) { c.baseOnError(std::nullopt); }, "|ad-id,u1|event-name,onAdFailed"},
        {"finish", [](FakeController& c) { c.baseOnFinish(std::string("AdClosed")); },
         "|ad-id,u1|event-name,onAdClosed|event-value,AdClosed"},
        {"finish none", [](FakeController& c) { c.baseOnFinish(std::nullopt); }, "|ad-id,u1|event-name,onAdClosed"},
        {"dislike", [](FakeController& c) { c.baseOnDislike(std::string("meh")); },
         "|ad-id,u1|event-name,onSelected dislike|event-value,meh"},
        {"dislike none", [](FakeController& c) { c.baseOnDislike(std::nullopt); },
         "|ad-id,u1|event-name,onSelected dislike"},
    };
    for (const auto& k : cases) {
        // The host is shared by all rows, so earlier reports must go before the exact comparison
        // below.
        host_->calls.clear();
        FakeController c("u1");
        k.raise(c);
        // Comparing the whole list also catches a second report of the same step. The tag joins
        // the source and the type display name.
        EXPECT_EQ(reported("Fake-Interstitial"), std::vector<std::string>{std::string("reporter,unity") + k.params})
            << k.what;
    }
}

TEST_F(AdvertBaseControllerTest, LogLinesNameControllerIdAndSource) {
    FakeController c("u9");
    (void)c.load({}, nullptr);
    // A load call goes to the Info channel and a failure to the Error channel, with the same
    // controller, id and source prefix.
    c.baseOnError(std::string("boom"));
    EXPECT_TRUE(log_.contains(eng::LogChannel::Info,
                              "VESSAMSG AdvertBaseController FakeController ID u9 source Fake load called"));
    EXPECT_TRUE(log_.contains(eng::LogChannel::Error,
                              "VESSAMSG AdvertBaseController FakeController ID u9 source Fake baseOnError boom"));
}

}  // namespace
}  // namespace adtest
