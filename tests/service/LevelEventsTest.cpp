// Level events and the level-end ad pacing, over the shipped ad configuration and the
// sandbox networks (answering at once, always filling), with injected clocks.
#include <climits>
#include <nlohmann/json.hpp>
#include "StartFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "service/ConfigComplaints.h"

using namespace Vessa;

namespace svctest {
namespace {

// Drives level starts, level ends and ad calls through VESSAManager and checks what comes out in
// three places: the analytics events held by the recording host, the captured log, and the
// countdown kept in the preferences. The fixture replaces the wall clock, which times the cooling,
// and the level clock, which times level durations, so tests move time by changing a member. A
// typical test stores a configuration, calls init, makes an ad ready and then ends a level. Ad
// answers arrive only when settle() has flushed the sandbox and drained the main thread, so a load
// is not visible before that call.
constexpr const char* kPlacement = "levelend_it";
// The same text is a configuration member and a preference key. Tests read it as a preference,
// where it holds the running countdown and not the configured interval; it reads -1 until a level
// end has been counted.
constexpr const char* kCountdown = "advertparam_levelend_it_levelinterval";
// Wall-clock time is counted in units of 100 ns, so one second is 10,000,000 ticks.
constexpr std::int64_t kTicksPerSecond = 10'000'000;

class LevelEventsTest : public StartTest {
protected:
    // Both lambdas read the fixture's members at each call, so a change to wallTicks or steadyNow
    // takes effect at once. They capture this and are valid only as long as the fixture lives.
    void SetUp() override {
        StartTest::SetUp();
        VESSAManager::setWallClock([this] { return wallTicks; });
        VESSAManager::setLevelClock([this] { return steadyNow; });
    }
    /// Starts the service with this configuration stored (same channel as the shipped file).
    void startWith(const std::string& cfg) {
        // The configuration has to be stored before init() for the service to start with it.
        VESSAUtil::setPreferenceString(VESSAUtil::PREFERENCE_TAG_GBCONFIG, cfg);
        ASSERT_TRUE(VESSAManager::init());
    }
    /// The level-end interstitial is ready (the ad on screen, if any, has ended).
    void readyAd() {
        // An ad still on screen from the previous level end is run to its end first, so that the
        // new load starts from an idle screen.
        finishScreenAd();
        (void)VESSAManager::loadAdvertment(std::string(kPlacement), nullptr);
        // The load result is ignored above because readiness is what counts, and that can only be
        // checked once the network's answer has been delivered here.
        settle();
        ASSERT_TRUE(VESSAManager::isLoadAdvertment(std::string(kPlacement)));
    }
    // Negative seconds are allowed and set the clock back.
    void advanceSeconds(std::int64_t s) { wallTicks += s * kTicksPerSecond; }
    int count(const std::string& event) const { return static_cast<int>(reported(event).size()); }
    /// The "ADSHOW_" events sent, in order (the controllers report their own events too).
    std::vector<std::string> adShowEvents() const {
        std::vector<std::string> out;
        for (auto& name : eventNames())
            if (name.starts_with("ADSHOW_")) out.push_back(name);
        return out;
    }

    // Starts at a realistic date: 1,700,000,000 s is 1.7e16 ticks, well within 64 bits.
    std::int64_t wallTicks = 1'700'000'000LL * kTicksPerSecond;
    // Starts well away from zero, so a duration measured from an unset start time would show up as
    // a huge number instead of passing as a small one.
    std::chrono::steady_clock::time_point steadyNow{std::chrono::hours(100)};
    eng::Scene scene{"7", 7};
};

// --- Pacing -----------------------------------------------------------------------------------

TEST_F(LevelEventsTest, WorkedExampleLowestLevelThreeIntervalTwoCoolingThirty) {
    ASSERT_TRUE(VESSAManager::init());  // the shipped file: 3, 2, 30
    struct Step {
        int level;
        // Seconds since the previous step, not since the last show. After the show at level 3 the
        // steps add up to 3, 6, 9 and then 9 + 21 = 30 at level 7, and 31 at level 8.
        int secondsLater;
        bool shown;
        // Stored countdown after the step. It goes from 2 to 1 at level 4 and then stays at 1
        // while the cooling time holds the ad back, so the next level end is due again.
        int countdown;
    };
    const Step steps[] = {
        {2, 0, false, -1},                     // below the lowest level: countdown untouched
        {3, 3, true, 2},                       // first check in this process passes
        {4, 3, false, 1},  {5, 3, false, 1},   // not cooled: try again next time
        {6, 3, false, 1},  {7, 21, false, 1},  // exactly 30 s after the show: not yet
        {8, 1, true, 2},                       // 31 s
    };
    for (const Step& s : steps) {
        SCOPED_TRACE("level " + std::to_string(s.level));
        // An ad is made ready before every step, so a level end that shows nothing was held back
        // by pacing and not by a missing ad.
        readyAd();
        advanceSeconds(s.secondsLater);
        // Events pile up over the whole test, so each step compares the count before and after its
        // own level end.
        const int triggers = count("iner_trigger");
        VESSAManager::levelSuccess(nullptr, std::to_string(s.level), s.level, std::string("1000"), std::string("0"),
                                   true);
        EXPECT_EQ(count("iner_trigger") - triggers, s.shown ? 1 : 0);
        EXPECT_EQ(VESSAUtil::getPreferenceInt(kCountdown), s.countdown);
    }
    // Arrival is reported for all seven level ends, including the one below the lowest level; only
    // two of them lead to a show.
    EXPECT_EQ(count("iner_arrive"), 7);
    EXPECT_EQ(count("ADSHOW_levelend_it_show"), 2);
    // The countdown starts at -1 and is lowered before it is logged, which gives the -2 at level
    // 3.
    for (const char* line :
         {"showOrLoadAdvertmentByParam advert param lowerlevel 3 levelinterval 2 level 2 placement levelend_it",
          "showOrLoadAdvertmentByParam interval is -2", "ifAdvertShowCooled first check return true levelend_it",
          "ifAdvertShowCooled elapse 30 seconds coolingtime 30", "ifAdvertShowCooled elapse 31 seconds coolingtime 30"})
        EXPECT_TRUE(log.contains(std::string("VESSAMSG VESSAManager adver ") + line)) << line;
}

// The elapsed time is cut to whole seconds and must be greater than the cooling time, so 60 s
// needs a full 61 s to pass.
TEST_F(LevelEventsTest, CoolingSixtyIsNotPassedAtSixtySecondsButAtSixtyOne) {
    startWith(R"({"channel":"desktop","advertparam_levelend_it_levelcoolingtime":60})");
    // This check does more than pass: it creates the placement's table entry, without which the
    // stamp on the next line would not be taken.
    EXPECT_TRUE(VESSAManager::ifAdvertShowCooled(kPlacement));  // first check
    VESSAManager::setAdvertShowCoolingTime(kPlacement);
    EXPECT_TRUE(log.contains("VESSAMSG VESSAManager adver setAdvertShowCoolingTime " + std::to_string(wallTicks) +
                             " placement levelend_it"));
    advanceSeconds(60);
    EXPECT_FALSE(VESSAManager::ifAdvertShowCooled(kPlacement));
    wallTicks += kTicksPerSecond - 1;  // 60.9999999 s: still 60 whole seconds
    EXPECT_FALSE(VESSAManager::ifAdvertShowCooled(kPlacement));
    wallTicks += 1;
    EXPECT_TRUE(VESSAManager::ifAdvertShowCooled(kPlacement));
}

// Missing pacing members read as 0: no lowest level, no interval and no cooling. Failed levels go
// through the same pacing as won ones, and each show stores the interval 0 as the countdown.
TEST_F(LevelEventsTest, WithoutPacingMembersEveryLevelEndShows) {
    startWith(R"({"channel":"desktop"})");
    for (int level = 1; level <= 3; ++level) {
        readyAd();
        VESSAManager::levelFailure(nullptr, std::to_string(level), level, std::string("10"), std::string("0"), true);
        EXPECT_EQ(count("iner_trigger"), level);
        EXPECT_EQ(VESSAUtil::getPreferenceInt(kCountdown), 0);
    }
    EXPECT_TRUE(log.contains("VESSAMSG VESSAManager adver ifAdvertShowCooled not set return true levelend_it"));
    EXPECT_TRUE(log.contains("showOrLoadAdvertmentByParam advert param lowerlevel 0 levelinterval 0 level 1"));
}

TEST_F(LevelEventsTest, AShowStampedInTheFutureCountsAsCooled) {
    // The clock set back two hours after a show read -7197 s of a 30 s cooling: no
    // level-end ad for two hours.
    startWith(R"({"channel":"desktop","advertparam_levelend_it_levelcoolingtime":30})");
    EXPECT_TRUE(VESSAManager::ifAdvertShowCooled(kPlacement));
    VESSAManager::setAdvertShowCoolingTime(kPlacement);
    // At 3 s the cooling still holds, which proves that the later pass comes from the clock going
    // back: 3 - 7200 = -7197 s.
    advanceSeconds(3);
    EXPECT_FALSE(VESSAManager::ifAdvertShowCooled(kPlacement));
    advanceSeconds(-2 * 3600);
    EXPECT_TRUE(VESSAManager::ifAdvertShowCooled(kPlacement));
    EXPECT_TRUE(
        log.contains("VESSAMSG VESSAManager adver ifAdvertShowCooled last show in the future return true "
                     "levelend_it"));
    EXPECT_FALSE(log.contains("elapse -")) << "no negative cooling is ever read";
}

TEST_F(LevelEventsTest, TheSystemCoolingClockIsMonotonic) {
    // An empty function takes the injected clock away, so this test runs on the service's own
    // clock.
    VESSAManager::setWallClock({});
    startWith(R"({"channel":"desktop","advertparam_levelend_it_levelcoolingtime":30})");
    EXPECT_TRUE(VESSAManager::ifAdvertShowCooled(kPlacement));
    VESSAManager::setAdvertShowCoolingTime(kPlacement);
    // The stamp it logs is the steady clock's, in 100 ns units (a wall clock's would be
    // about 1.7e16 since 1970).
    const auto steady = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    const std::string prefix = "VESSAMSG VESSAManager adver setAdvertShowCoolingTime ";
    // Stays -1 if no stamp was logged, which fails the first check below. With several stamps the
    // last one wins.
    std::int64_t stamped = -1;
    for (const auto& line : log.lines())
        if (line.text.rfind(prefix, 0) == 0) stamped = std::stoll(line.text.substr(prefix.size()));
    EXPECT_GT(stamped, 0);
    // The steady clock was read after the stamp was taken, so the stamp can't be later. The lower
    // bound leaves 60 s for a slow machine.
    EXPECT_LE(stamped, steady);
    EXPECT_GT(stamped, steady - 60 * kTicksPerSecond);
}

// A stamp is stored only for a placement that has a cooling time and has already been checked
// once. The first call pair fails the first condition, the single stamp after it fails the second.
TEST_F(LevelEventsTest, APlacementWithoutCoolingTimeGetsNoTableEntry) {
    startWith(R"({"channel":"desktop","advertparam_levelend_it_levelcoolingtime":60})");
    EXPECT_TRUE(VESSAManager::ifAdvertShowCooled("pastlevel_rv"));
    VESSAManager::setAdvertShowCoolingTime("pastlevel_rv");
    // A configured placement not yet checked in this process has no entry either.
    VESSAManager::setAdvertShowCoolingTime(kPlacement);
    EXPECT_FALSE(log.contains("setAdvertShowCoolingTime"));
    EXPECT_TRUE(VESSAManager::ifAdvertShowCooled(kPlacement)) << "its first check still passes";
}

// An ad that isn't ready does not use up the turn. The countdown goes from -1 to -2 and is not set
// back to the interval of 3, so the next level end is still due and shows the ad that has loaded
// meanwhile.
TEST_F(LevelEventsTest, AnAdThatIsNotReadyLoadsAndTheNextLevelEndTriesAgain) {
    startWith(R"({"channel":"desktop","advertparam_levelend_it_levelinterval":3})");
    VESSAManager::levelSuccess(nullptr, std::string("1"), 1, std::string("5"), std::string("0"), true);
    EXPECT_EQ(count("ADSHOW_levelend_it_load"), 1);
    EXPECT_EQ(count("iner_trigger"), 0);
    EXPECT_EQ(VESSAUtil::getPreferenceInt(kCountdown), -2);
    settle();  // the load requested at that level end has come in
    VESSAManager::levelSuccess(nullptr, std::string("2"), 2, std::string("5"), std::string("0"), true);
    EXPECT_EQ(count("iner_trigger"), 1);
    EXPECT_EQ(VESSAUtil::getPreferenceInt(kCountdown), 3);
}

// Level -1 stands for the level given to the last levelStart: 2 is below the lowest level 5, 7 is
// not. The ad shown at the end was preloaded by the first levelStart and delivered by settle().
TEST_F(LevelEventsTest, NegativeLevelUsesTheLevelLastStarted) {
    startWith(R"({"channel":"desktop","advertparam_levelend_it_lowerlevel":5})");
    VESSAManager::levelStart(nullptr, "2", 2, std::string("0"));
    settle();
    EXPECT_FALSE(VESSAManager::showOrLoadAdvertmentByParam(kPlacement, nullptr, -1));
    EXPECT_EQ(VESSAUtil::getPreferenceInt(kCountdown), -1) << "below the lowest level nothing is counted";
    VESSAManager::levelStart(nullptr, "7", 7, std::string("0"));
    EXPECT_TRUE(VESSAManager::showOrLoadAdvertmentByParam(kPlacement, nullptr, -1));
    EXPECT_TRUE(log.contains("lowerlevel 5 levelinterval 0 level 7 placement levelend_it"));
}

struct ParamCase {
    const char* json;  ///< the member's JSON value
    std::int32_t value;
};

// Accepts JSON integers and strings holding a signed decimal integer, with blanks around it,
// within the 32-bit range. Anything else that is present, null included, gives the default and one
// complaint; a member that is absent reads as 0 instead.
TEST_F(LevelEventsTest, PacingValuesAreDecimalIntegersOrTheirDefaultWithAComplaint) {
    constexpr std::int32_t bad = VESSAManager::ADVERTPARAM_LL_DEFAULT;
    const ParamCase cases[] = {{"3", 3},
                               {"\"4\"", 4},
                               {"\" 5 \"", 5},
                               {"\"-2\"", -2},
                               {"\"+6\"", 6},
                               {"-7", -7},
                               {"2.5", bad},
                               {"\"abc\"", bad},
                               {"true", bad},
                               {"\"\"", bad},
                               {"\"1 2\"", bad},
                               {"null", bad},
                               {"\"0x10\"", bad},
                               {"99999999999", bad},
                               {"2147483647", INT_MAX},
                               {"1e30", bad},
                               {"-2147483648", INT_MIN}};
    std::string cfg = R"({"channel":"desktop")";
    // Each case gets a placement name of its own, p0, p1 and so on, so one configuration carries
    // them all. The log checks for p7 and p15 at the end depend on the order of the table.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        cfg += ",\"advertparam_p" + std::to_string(i) + "_lowerlevel\":" + cases[i].json;
    log.clear();
    ASSERT_TRUE(VESSAManager::readGbConfig(cfg + "}"));
    std::vector<ConfigComplaint> expected;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = "p" + std::to_string(i);
        EXPECT_EQ(VESSAManager::getAdvertParamLowestLevel(name), cases[i].value) << cases[i].json;
        // The default is itself 3, so the valid case "3" can't be told from a refused one by value
        // and is left out by its text.
        if (cases[i].value == bad && std::string(cases[i].json) != "3")
            expected.push_back({"gbcfg.json", "advertparam_" + name + "_lowerlevel",
                                nlohmann::json::parse(cases[i].json).dump(),
                                "is not a whole number from -2147483648 to 2147483647, 3 used"});
    }
    // The order counts as well: complaints are expected in the order of the cases, p6 before p10,
    // which an alphabetical order would turn round.
    EXPECT_EQ(ConfigComplaints::all(), expected);
    for (const auto& c : expected)
        EXPECT_TRUE(log.contains(eng::LogChannel::Error, "VESSAMSG VESSAManager adver " + c.line())) << c.line();
    EXPECT_TRUE(log.contains("gbcfg.json member advertparam_p7_lowerlevel value \"abc\" is not a whole number"));
    EXPECT_TRUE(log.contains("member advertparam_p15_lowerlevel value 1e+30 is not a whole number"));
}

// The first getter call builds the table, even when no configuration has been read. Here it is
// built empty, so the shipped file read afterwards changes nothing until reset() drops the table.
TEST_F(LevelEventsTest, ThePacingTableIsReadOnceWhenFirstNeeded) {
    EXPECT_EQ(VESSAManager::getAdvertParamLowestLevel(kPlacement), 0);  // no configuration yet
    ASSERT_TRUE(VESSAManager::readGbConfig(VESSAUtil::getStringFromStreamingAssets("gbcfg.json")));
    EXPECT_EQ(VESSAManager::getAdvertParamLowestLevel(kPlacement), 0);
    EXPECT_EQ(VESSAManager::getAdvertParamLevelCoolingTime(kPlacement), 0);
    VESSAManager::reset();
    ASSERT_TRUE(VESSAManager::readGbConfig(
        R"({"advertparam_levelend_it_lowerlevel":3,"Advertparam_levelend_it_levelinterval":2})"));
    EXPECT_EQ(VESSAManager::getAdvertParamLowestLevel(kPlacement), 3);
    EXPECT_EQ(VESSAManager::getAdvertParamLevelInterval(kPlacement), 0) << "the prefix is case-sensitive";
}

// --- Level events ------------------------------------------------------------------------------

TEST_F(LevelEventsTest, LevelStartReportsAndPreloadsTheLevelEndAd) {
    ASSERT_TRUE(VESSAManager::init());
    auto& canvas = scene.createObject("Canvas");
    auto& listener = canvas.addComponent<ListenerComponent>();

    VESSAManager::levelStart(&canvas, "7", 7, std::string("0"));
    settle();

    EXPECT_TRUE(log.contains("VESSAMSG VESSAManager adver levelstart level 7"));
    EXPECT_EQ(reported("um_plus_game_level"),
              std::vector<std::string>{"reporter,unity|game_level,7|game_status,0|game_duration,0|game_user_level,0"});
    EXPECT_EQ(reported("level7_enter"), std::vector<std::string>{"reporter,unity"});
    EXPECT_TRUE(VESSAManager::isLoadAdvertment(std::string(kPlacement)));
    // Stops the test here if nothing arrived, since the next line reads the first element.
    ASSERT_FALSE(listener.seen.empty());
    EXPECT_EQ(listener.seen[0], "loaded levelend_it") << "the object's listener gets the placement's events";
}

// If the level text or the level number is missing, the level last started is used for both the
// report and the duration. Even "9" with number -1 is reported as level 7.
TEST_F(LevelEventsTest, ALevelEndWithoutLevelMeasuresFromTheLastStart) {
    ASSERT_TRUE(VESSAManager::init());
    struct Case {
        OptString level;
        std::int32_t levelNum;
    };
    for (const Case& c : {Case{std::nullopt, 7}, Case{std::string("9"), -1}, Case{std::nullopt, -1}}) {
        SCOPED_TRACE(c.level.value_or("none") + " " + std::to_string(c.levelNum));
        // Drops the previous case's events, so that exactly one success event can be expected each
        // time.
        host->calls.clear();
        VESSAManager::levelStart(nullptr, "7", 7, std::string("0"));
        // 5,230,900 µs is 5230.9 ms; the expected 5230 shows that the duration is cut to
        // milliseconds, not rounded.
        steadyNow += std::chrono::microseconds(5'230'900);
        VESSAManager::levelSuccess(nullptr, c.level, c.levelNum, std::nullopt, std::string("0"), false);
        EXPECT_EQ(reported("um_plus_game_level").back(),
                  "reporter,unity|game_level,7|game_status,1|game_duration,5230|game_user_level,0");
        EXPECT_EQ(reported("level7_success").size(), 1u);
        EXPECT_TRUE(log.contains("VESSAMSG VESSAManager adver levelsuccess level 7 duration 5230 ifShowAd False"));
        EXPECT_TRUE(reported("iner_arrive").empty());
    }
}

// With no start time for the level the duration is "0" rather than an error, and the level end is
// still reported, with status -1 for a failure and 1 for a success.
TEST_F(LevelEventsTest, ALevelNeverStartedLastsZero) {
    ASSERT_TRUE(VESSAManager::init());
    EXPECT_EQ(VESSAManager::getLevelDuration("12"), "0");
    VESSAManager::levelFailure(nullptr, std::string("12"), 12, std::nullopt, std::string("0"), false);
    EXPECT_EQ(
        reported("um_plus_game_level"),
        std::vector<std::string>{"reporter,unity|game_level,12|game_status,-1|game_duration,0|game_user_level,0"});
    EXPECT_EQ(reported("level12_fail").size(), 1u);
    EXPECT_TRUE(log.contains("VESSAMSG VESSAManager adver levelfailure level 12 duration 0 ifShowAd False"));
    // A given duration is passed as it is.
    VESSAManager::levelSuccess(nullptr, std::string("12"), 12, std::string("777"), std::string("3"), false);
    EXPECT_EQ(reported("um_plus_game_level").back(),
              "reporter,unity|game_level,12|game_status,1|game_duration,777|game_user_level,3");
}

// --- Ad operations ------------------------------------------------------------------------------

TEST_F(LevelEventsTest, ShowOrLoadShowsWhatIsLoadedAndLoadsWhatIsNot) {
    ASSERT_TRUE(VESSAManager::init());
    auto& canvas = scene.createObject("Canvas");
    auto& listener = canvas.addComponent<ListenerComponent>();

    EXPECT_FALSE(VESSAManager::showOrLoadAdvertment(std::string(kPlacement), &canvas));
    EXPECT_EQ(adShowEvents(), std::vector<std::string>{"ADSHOW_levelend_it_load"});
    EXPECT_TRUE(log.contains("VESSAMSG VESSAManager adver isLoadAdvertment placement levelend_it return False"));
    settle();
    EXPECT_TRUE(VESSAManager::isLoadAdvertment(std::string(kPlacement))) << "the miss started a load";

    // Without this the load event of the first call would still be in the list compared below.
    host->calls.clear();
    EXPECT_TRUE(VESSAManager::showOrLoadAdvertment(std::string(kPlacement), &canvas));
    EXPECT_EQ(adShowEvents(), std::vector<std::string>{"ADSHOW_levelend_it_show"});
    EXPECT_TRUE(log.contains("VESSAMSG VESSAManager adver isLoadAdvertment placement levelend_it return True"));
    finishScreenAd();
    EXPECT_NE(std::find(listener.seen.begin(), listener.seen.end(), "showed levelend_it"), listener.seen.end());
    EXPECT_NE(std::find(listener.seen.begin(), listener.seen.end(), "finished levelend_it"), listener.seen.end());
}

// False means that the ad was not loaded and a load was started; true means that it was there
// already. The log is cleared in between, so a "request" line could only come from the second
// call.
TEST_F(LevelEventsTest, LoadIfNotLoadsOnlyWhatIsNotLoaded) {
    ASSERT_TRUE(VESSAManager::init());
    EXPECT_FALSE(VESSAManager::loadAdvertmentIfNot(std::string("pastlevel_rv"), nullptr));
    settle();
    log.clear();
    EXPECT_TRUE(VESSAManager::loadAdvertmentIfNot(std::string("pastlevel_rv"), nullptr));
    EXPECT_FALSE(log.contains("request"));
}

// Leaving out the listener argument uses the object's own component, while passing one, even an
// empty one, replaces it. The load is therefore heard by nobody, and the show, with its reward,
// only by the panel's listener.
TEST_F(LevelEventsTest, AnExplicitListenerReplacesTheObjectsOwn) {
    ASSERT_TRUE(VESSAManager::init());
    auto& canvas = scene.createObject("Canvas");
    auto& own = canvas.addComponent<ListenerComponent>();
    auto& panel = scene.createObject("Panel");
    auto& other = panel.addComponent<ListenerComponent>();

    ASSERT_TRUE(VESSAManager::loadAdvertment(std::string("pastlevel_rv"), &canvas, {}));  // explicitly none
    settle();
    EXPECT_TRUE(own.seen.empty());
    ASSERT_TRUE(
        VESSAManager::showAdvertment(std::string("pastlevel_rv"), &canvas, advertisement::advertListenerOf(&other)));
    finishScreenAd();
    EXPECT_TRUE(own.seen.empty());
    EXPECT_NE(std::find(other.seen.begin(), other.seen.end(), "rewarded pastlevel_rv"), other.seen.end());
}

TEST_F(LevelEventsTest, AnUnknownPlacementIsRefused) {
    ASSERT_TRUE(VESSAManager::init());
    EXPECT_FALSE(VESSAManager::isLoadAdvertment(std::string("nope")));
    EXPECT_FALSE(VESSAManager::loadAdvertment(std::string("nope"), nullptr));
    EXPECT_FALSE(VESSAManager::showAdvertment(std::string("nope"), nullptr));
    EXPECT_FALSE(VESSAManager::showOrLoadAdvertment(std::string("nope"), nullptr));
    // Four calls give five lines because showOrLoadAdvertment looks the placement up twice, once
    // to see whether it is loaded and once to load it. Its load event is sent although the load is
    // then refused.
    EXPECT_EQ(log.count("VESSAMSG VESSAManager adver can not find placement name nope"), 5);
    EXPECT_EQ(adShowEvents(), std::vector<std::string>{"ADSHOW_nope_load"});
}

// Calls made too early return false and log a hint to call init first. Level events keep working
// without the ad manager: the level end still reports its arrival, but no show is triggered.
TEST_F(LevelEventsTest, BeforeInitTheAdOperationsRefuseWithoutFailing) {
    auto& canvas = scene.createObject("Canvas");
    canvas.addComponent<ListenerComponent>();
    const OptString p = std::string(kPlacement);
    EXPECT_FALSE(VESSAManager::isLoadAdvertment(p));
    EXPECT_FALSE(VESSAManager::loadAdvertment(p, &canvas));
    EXPECT_FALSE(VESSAManager::showAdvertment(p, &canvas));
    EXPECT_FALSE(VESSAManager::showOrLoadAdvertment(p, &canvas));
    EXPECT_FALSE(VESSAManager::loadAdvertmentIfNot(p, &canvas));
    VESSAManager::levelStart(&canvas, "1", 1, std::string("0"));
    VESSAManager::levelSuccess(&canvas, std::string("1"), 1, std::nullopt, std::string("0"), true);
    EXPECT_TRUE(
        log.contains("VESSAMSG VESSAManager adver ad manager not created, call init first; placement levelend_it"));
    EXPECT_EQ(count("iner_arrive"), 1);
    EXPECT_EQ(count("iner_trigger"), 0);
}

// --- Callback parameters --------------------------------------------------------------------------

TEST_F(LevelEventsTest, PlacementFromACallbackParameter) {
    const std::pair<OptString, OptString> cases[] = {
        {std::nullopt, std::nullopt},
        {std::string("pastlevel_rv"), std::string("pastlevel_rv")},
        {std::string("pastlevel_rv|1|more"), std::string("pastlevel_rv")},
        {std::string("|x"), std::string("")},
        {std::string(""), std::string("")},
    };
    for (const auto& [param, expected] : cases)
        EXPECT_EQ(VESSAManager::getPlacementByCallbackParam(param), expected) << param.value_or("none");
}

// The number is the second field only, so "p|3|9" gives 3. Blanks around it are accepted, and a
// missing or unreadable number gives 0.
TEST_F(LevelEventsTest, ParseAdvertParamSplitsPlacementAndNumber) {
    struct Case {
        OptString param;
        const char* placement;
        std::int32_t value;
    };
    const Case cases[] = {{std::string("levelend_it|3"), "levelend_it", 3},
                          {std::string("p|-2"), "p", -2},
                          {std::string("p| 7 "), "p", 7},
                          {std::string("p|3|9"), "p", 3},
                          {std::string("p|x"), "p", 0},
                          {std::string("p"), "p", 0},
                          {std::nullopt, "", 0}};
    for (const Case& c : cases) {
        // Filled with a marker for each case, to prove that the call overwrites the output even
        // when the parameter is missing and the result is an empty name.
        std::string placement = "unchanged?";
        EXPECT_EQ(VESSAManager::parseAdvertParam(c.param, placement), c.value) << c.param.value_or("none");
        EXPECT_EQ(placement, c.placement);
    }
}

}  // namespace
}  // namespace svctest
