// Placement scheduling: play models, refusals, and the weak game listener.
#include "AdsFixture.h"

#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace adtest {
namespace {

using ad::AdvertPlacement;
// Used both to build the placements and to check the type that events report.
constexpr int kInters = ad::AdvertManager::ADTYPE_INTERSTITIAL;

// Adds nothing to the shared fixture; it gives these tests their own suite name. Each test builds
// its own TestPlacement, whose last three arguments here are the launch gate, the show flag and a
// flag left false throughout.
class AdvertPlacementTest : public AdsTest {};

// A single show call does both jobs. It starts at index 0, finds A not ready and asks it to load,
// then moves on and shows B, so A ends with one load and no show and the last index is 1.
TEST_F(AdvertPlacementTest, PriorityAsksTheFirstToLoadAndShowsTheReadyOne) {
    TestPlacement p(kInters, "prio", AdvertPlacement::SHOWTYPE_PRIORITY, 0, true, false);
    auto& a = p.add("A");
    auto& b = p.add("B");
    a.ready = false;
    EXPECT_TRUE(p.show({}, {}));
    EXPECT_EQ(a.loads, 1);
    EXPECT_EQ(a.shows, 0);
    EXPECT_EQ(b.shows, 1);
    EXPECT_EQ(p.lastIndex(), 1);
    EXPECT_TRUE(log_.contains("VESSAMSG AdvertPlacement adver AdvertPlacement show index 0 Loaded false"));
}

// The saved index runs one show behind, because a show stores the index of the show before it. The
// second run therefore begins from an older value than the unit last seen on screen.
TEST_F(AdvertPlacementTest, RotationCarriesTheLastShownIndexIntoTheNextRun) {
    const std::string key = std::string(Vessa::VESSAUtil::PREFERENCE_TAG_LASTSHOWINDEX) + "rot";
    {
        // The inner scope destroys run1 before run2 is built, as an app restart would. Both use
        // the name "rot", which ends the preference key, so run2 finds what run1 stored.
        TestPlacement run1(kInters, "rot", AdvertPlacement::SHOWTYPE_ROTATE, 0, true, false);
        auto& c0 = run1.add("0");
        auto& c1 = run1.add("1");
        run1.add("2");
        EXPECT_TRUE(run1.show({}, {}));
        EXPECT_EQ(c0.shows, 1);
        EXPECT_EQ(Vessa::VESSAUtil::getPreferenceInt(key), -1);  // written only at the next show
        EXPECT_TRUE(run1.show({}, {}));
        EXPECT_EQ(c1.shows, 1);
        // The second show stores 0, the index of the first, while the index in memory has already
        // moved to 1.
        EXPECT_EQ(Vessa::VESSAUtil::getPreferenceInt(key), 0);
        EXPECT_EQ(run1.lastIndex(), 1);
    }
    TestPlacement run2(kInters, "rot", AdvertPlacement::SHOWTYPE_ROTATE, 0, true, false);
    run2.add("0");
    auto& c1 = run2.add("1");
    run2.add("2");
    // Run 2 reads the stored 0 and starts one further, at 1. Unit 1 thus closes the first run and
    // opens the second; storing the index at once would have made this start at unit 2.
    EXPECT_TRUE(run2.show({}, {}));
    EXPECT_EQ(c1.shows, 1);
    EXPECT_EQ(run2.lastIndex(), 1);
}

// A stored index can outlive the unit list it was made for. With 5 stored and two units, neither 5
// nor the following 6 is a valid index, so the pick falls back to 0.
TEST_F(AdvertPlacementTest, ARotationIndexThatNoLongerFitsStartsAtTheFirstUnit) {
    Vessa::VESSAUtil::setPreferenceInt(std::string(Vessa::VESSAUtil::PREFERENCE_TAG_LASTSHOWINDEX) + "rot", 5);
    TestPlacement p(kInters, "rot", AdvertPlacement::SHOWTYPE_ROTATE, 0, true, false);
    auto& first = p.add("0");
    p.add("1");
    EXPECT_EQ(p.CurrentShowIndexByShowType(), 0);
    EXPECT_TRUE(p.show({}, {}));
    EXPECT_EQ(first.shows, 1);
}

// With one unit the sole valid index is 0. Repeating the draw 20 times gives an upper bound that
// is one too high a good chance to show itself.
TEST_F(AdvertPlacementTest, RandomOverOneUnitAlwaysStartsThere) {
    TestPlacement p(kInters, "rnd", AdvertPlacement::SHOWTYPE_RANDOM, 0, true, false);
    p.add("only");
    for (int i = 0; i < 20; ++i) EXPECT_EQ(p.CurrentShowIndexByShowType(), 0);
}

// Even draws would miss a given unit 60 times in a row with a chance of (2/3)^60, so a false
// failure over the three units is about 1 in 10^10.
TEST_F(AdvertPlacementTest, RandomCoversEveryUnit) {
    TestPlacement p(kInters, "rnd", AdvertPlacement::SHOWTYPE_RANDOM, 0, true, false);
    for (int i = 0; i < 3; ++i) p.add(std::to_string(i));
    std::set<int> seen;
    for (int i = 0; i < 60; ++i) seen.insert(p.CurrentShowIndexByShowType());
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

TEST_F(AdvertPlacementTest, RandomDrawsRepeatUnderASeedAndDifferFromRunToRun) {
    TestPlacement p(kInters, "rnd", AdvertPlacement::SHOWTYPE_RANDOM, 0, true, false);
    for (int i = 0; i < 4; ++i) p.add(std::to_string(i));
    // Reseeds before drawing, so each call starts a fresh sequence instead of continuing the last
    // one. The seed is set through a static function and not on this placement.
    auto draws = [&](std::optional<std::uint64_t> seed) {
        AdvertPlacement::seedRandom(seed);
        std::vector<int> out;
        for (int i = 0; i < 40; ++i) out.push_back(p.CurrentShowIndexByShowType());
        return out;
    };
    // The compiler may evaluate the two calls in either order. That does no harm, since each one
    // seeds for itself.
    EXPECT_EQ(draws(11), draws(11));
    EXPECT_NE(draws(11), draws(12));
    // Unseeded runs draw apart (the same 40 draws twice: about 1 in 10^24).
    EXPECT_NE(draws(std::nullopt), draws(std::nullopt));
}

// The check must not stop at the first ready unit: asking a unit is also what makes an expired one
// load again, so stopping early would leave later units empty.
TEST_F(AdvertPlacementTest, IsLoadedAsksEveryUnitEvenAfterAReadyOne) {
    TestPlacement p(kInters, "all", AdvertPlacement::SHOWTYPE_PRIORITY, 0, true, false);
    auto ready = std::make_unique<FakeController>("ready", kInters, 60);
    auto never = std::make_unique<FakeController>("never", kInters, 60);
    // The references are taken before the pointers are moved into the placement, which owns the
    // controllers from then on.
    FakeController& first = *ready;
    FakeController& second = *never;
    p.append(std::move(ready));
    p.append(std::move(never));
    // Plays the network's answer directly, with no load call before it, which is why the first
    // unit is ready with its load count still 0.
    first.baseOnLoaded();
    EXPECT_TRUE(p.isLoaded());
    EXPECT_EQ(first.loads, 0);
    EXPECT_EQ(second.loads, 1) << "asked too: never loaded counts as expired, so it loads";
}

// The gate is inclusive: with a limit of 3, run 2 is refused and run 3 is let through. Load and
// show each check it and log their own message.
TEST_F(AdvertPlacementTest, LaunchGateHoldsUntilTheRunCountReachesIt) {
    TestPlacement p(kInters, "gate", AdvertPlacement::SHOWTYPE_PRIORITY, 3, true, false);
    auto& c = p.add("u");
    Vessa::VESSAUtil::AppRunCount(2);
    EXPECT_FALSE(p.load({}, {}));
    EXPECT_FALSE(p.show({}, {}));
    EXPECT_TRUE(log_.contains(eng::LogChannel::Info,
                              "VESSAMSG AdvertPlacement adver AdvertPlacement loadAndShow with "
                              "invalid launch time, validtime 3 launchtimes 2"));
    EXPECT_TRUE(log_.contains(eng::LogChannel::Info,
                              "AdvertPlacement show with invalid launch time, validtime 3 "
                              "launchtimes 2"));
    // The refusal comes before any unit is asked, so a gated placement sends no request.
    EXPECT_EQ(c.loads, 0);
    Vessa::VESSAUtil::AppRunCount(3);
    EXPECT_TRUE(p.load({}, {}));
    EXPECT_TRUE(p.show({}, {}));
    EXPECT_EQ(c.shows, 1);
}

// The show flag guards load, loadAndShow and show. The calls isLoaded and close do not look at it,
// so a unit that is already there can still be queried and closed.
TEST_F(AdvertPlacementTest, ADisabledPlacementRefusesLoadsAndShowsOnly) {
    TestPlacement p(kInters, "off", AdvertPlacement::SHOWTYPE_PRIORITY, 0, false, false);
    auto& c = p.add("u");
    EXPECT_FALSE(p.load({}, {}));
    EXPECT_FALSE(p.loadAndShow({}, {}));
    EXPECT_FALSE(p.show({}, {}));
    // Both load and loadAndShow write this same text, hence two entries; show logs a different one
    // as an error.
    EXPECT_EQ(log_.count("VESSAMSG AdvertPlacement adver AdvertPlacement loadAndShow with ifShow false"), 2);
    EXPECT_TRUE(log_.contains(eng::LogChannel::Error, "AdvertPlacement show with ifShow false"));
    EXPECT_EQ(c.loads + c.shows, 0);
    EXPECT_TRUE(p.isLoaded());
    EXPECT_TRUE(p.close());
}

// An empty placement answers false instead of indexing into its list. Show stops at its isLoaded
// check, so its message differs from the one load writes.
TEST_F(AdvertPlacementTest, APlacementWithoutUnitsFailsEveryRequest) {
    TestPlacement p(kInters, "empty", AdvertPlacement::SHOWTYPE_PRIORITY, 0, true, false);
    EXPECT_FALSE(p.load({}, {}));
    EXPECT_TRUE(log_.contains(eng::LogChannel::Error, "VESSAMSG AdvertPlacement adver load no controller "));
    EXPECT_FALSE(p.isLoaded());
    EXPECT_TRUE(log_.contains(eng::LogChannel::Error, "isLoaded no controller "));
    EXPECT_FALSE(p.show({}, {}));
    EXPECT_TRUE(log_.contains(eng::LogChannel::Error, "AdvertPlacement show isLoaded false"));
}

// The result of load covers the asking alone. A's failure arrives afterwards through baseOnError,
// and the caller finds its text in the placement's error().
TEST_F(AdvertPlacementTest, LoadAsksEveryUnitEvenWhenTheFirstFails) {
    TestPlacement p(kInters, "both", AdvertPlacement::SHOWTYPE_PRIORITY, 0, true, false);
    auto& a = p.add("A");
    auto& b = p.add("B");
    EXPECT_TRUE(p.load({}, {}));
    a.baseOnError(std::string("no fill"));
    EXPECT_EQ(a.loads, 1);
    EXPECT_EQ(b.loads, 1);
    EXPECT_EQ(p.error(), std::string("no fill"));
}

// Six callbacks go in and five events come out: the error sits between reward and finish, yet the
// list runs straight from "rewarded" to "finished". The reward flag survives both later callbacks.
TEST_F(AdvertPlacementTest, EventsReachTheListenerExceptErrors) {
    TestPlacement p(kInters, "ev", AdvertPlacement::SHOWTYPE_PRIORITY, 0, true, false);
    auto& c = p.add("u");
    RecordingListener l;
    ASSERT_TRUE(p.load({}, l.ref()));
    c.baseOnLoaded();
    c.baseOnShowed();
    c.baseOnClicked();
    c.baseOnRewarded(std::string("r"));
    c.baseOnError(std::string("e"));
    c.baseOnFinish(std::string("f"));
    EXPECT_EQ(l.names(), (std::vector<std::string>{"loaded", "showed", "clicked", "rewarded", "finished"}));
    for (auto& e : *l.log()) {
        EXPECT_EQ(e.type, kInters);
        EXPECT_EQ(e.position, "ev");
    }
    EXPECT_TRUE(p.ifRewarded());
}

// The placement can outlive the scene that asked for the ad, so callbacks arriving after the scene
// has ended must find no target and not a dangling one.
TEST_F(AdvertPlacementTest, AListenerWhoseSceneHasEndedReceivesNothing) {
    TestPlacement p(kInters, "weak", AdvertPlacement::SHOWTYPE_PRIORITY, 0, true, false);
    auto& c = p.add("u");
    // Shared between the test and the component, so the record can still be read after the scene
    // has destroyed the component.
    auto seen = std::make_shared<std::vector<SeenEvent>>();
    auto scene = std::make_unique<eng::Scene>("1", 2);
    auto& canvas = scene->createObject("Canvas");
    canvas.addComponent<ListenerComponent>(seen);
    auto listener = ad::findAdvertListener(&canvas);
    ASSERT_TRUE(listener);
    ASSERT_TRUE(p.load(canvas.ref(), listener));
    c.baseOnLoaded();
    ASSERT_EQ(seen->size(), 1u);

    scene.reset();  // the level ends
    // Both links lapse with the scene: the placement's listener reads as null and the controller's
    // host as empty. The three callbacks below are therefore dropped, and the record stays at one
    // event.
    EXPECT_EQ(p.listener(), nullptr);
    EXPECT_FALSE(c.host());
    c.baseOnShowed();
    c.baseOnRewarded(std::string("r"));
    c.baseOnFinish(std::string("f"));
    EXPECT_EQ(seen->size(), 1u);
    // A null listener on a later load keeps the (ended) one; a live one replaces it.
    RecordingListener next;
    ASSERT_TRUE(p.load({}, {}));
    ASSERT_TRUE(p.load({}, next.ref()));
    c.baseOnFinish(std::string("f"));
    // Earlier events are not replayed to a new listener; it receives what happens after the load
    // that attached it.
    EXPECT_EQ(next.names(), std::vector<std::string>{"finished"});
}

}  // namespace
}  // namespace adtest
