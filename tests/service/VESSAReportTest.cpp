/*
 * Checks the text that the report functions hand to the host's reportEvent call. Each function
 * builds a list of name and value pairs, which is joined into one string: "reporter,unity" first,
 * then a bar before each further pair and a comma between name and value. The fake host records
 * the call, and onlyEvent takes it apart into event name and parameter text for comparison. The
 * record keeps growing within a test, so it has to be cleared before a second event is checked.
 */
#include <functional>
#include "ServiceFixture.h"
#include "service/VESSAReport.h"

using namespace Vessa;
using svctest::argText;
using svctest::ServiceTest;

namespace {

class VESSAReportTest : public ServiceTest {
protected:
    /// The one reportEvent call made so far, as event name and parameter text.
    std::pair<std::string, std::string> onlyEvent() {
        // ASSERT macros need a function returning void, so the sizes are checked with EXPECT and a
        // plain return guards each index. A wrong count then gives an empty pair, which fails the
        // caller's comparison too.
        auto calls = host->callsOf("reportEvent");
        EXPECT_EQ(calls.size(), 1u);
        if (calls.size() != 1) return {};
        const auto& c = calls[0];
        EXPECT_EQ(c.className, "com.corvid.larkin.CVDInterfManager");
        EXPECT_EQ(c.args.size(), 4u);
        if (c.args.size() != 4) return {};
        // The first argument is passed as none, the second is the fixed reporter name; only the
        // last two vary with the event.
        EXPECT_TRUE(std::holds_alternative<std::monostate>(c.args[0]));
        EXPECT_EQ(argText(c.args[1]), "umeng");
        return {argText(c.args[2]), argText(c.args[3])};
    }
};

TEST_F(VESSAReportTest, EncodingsOfTheStandardEvents) {
    EventParam empty;
    EventParam noneValue;
    // A value of none still sends its key, with nothing after the comma: "key,".
    noneValue.add("key", std::nullopt);
    // Separators inside a name or value are percent-encoded, so this pair becomes a%7Cb,c%2Cd and
    // the string still splits into the right fields.
    noneValue.add("a|b", "c,d");
    EventParam forged;  // an ad network's error text trying to add a field
    forged.add("event-value", "No fill|game_level,999");
    forged.add("rate", "100%");
    forged.add("offer", "50%2C off");  // a literal percent sequence stays itself
    struct Case {
        const char* what;
        // Deferred so that each report runs inside the loop, after the host's record is cleared.
        // The lambdas hold the maps above by reference, so those have to outlive the loop.
        std::function<void()> report;
        std::string event;
        std::string param;
    };
    const Case cases[] = {
        {"no map", [] { VESSAReport::reportEvent("StartButtonDown"); }, "StartButtonDown", "reporter,unity"},
        {"empty map", [&] { VESSAReport::reportEvent("e", &empty); }, "e", "reporter,unity"},
        {"none value; bar and comma encoded", [&] { VESSAReport::reportEvent("e", &noneValue); }, "e",
         "reporter,unity|key,|a%7Cb,c%2Cd"},
        {"no forged field; a percent always encoded", [&] { VESSAReport::reportEvent("e", &forged); }, "e",
         "reporter,unity|event-value,No fill%7Cgame_level%2C999|rate,100%25|offer,50%252C off"},
        {"won level", [] { VESSAReport::reportLevel("4", "1", "5230", "0"); }, "um_plus_game_level",
         "reporter,unity|game_level,4|game_status,1|game_duration,5230|game_user_level,0"},
        {"level, user level none", [] { VESSAReport::reportLevel("4", "0", "0", std::nullopt); }, "um_plus_game_level",
         "reporter,unity|game_level,4|game_status,0|game_duration,0|game_user_level,"},
        {"bonus", [] { VESSAReport::reportBouns(2, 1, "7", "0"); }, "um_plus_game_bonus",
         "reporter,unity|game_bonus_source,2|game_coin,1|game_level,7|game_user_level,0"},
        {"pay, negative cash", [] { VESSAReport::reportPay(-5, 1, 30, "sword", 2, "3", "0"); }, "um_plus_game_pay",
         "reporter,unity|game_cash,-5|game_source,1|game_coin,30|game_item,sword|game_amount,2|game_level,3|"
         "game_user_level,0"},
        {"buy", [] { VESSAReport::reportBuy("axe", 1, "100", "9", "0"); }, "um_plus_game_buy",
         "reporter,unity|game_item,axe|game_amount,1|game_coin,100|game_level,9|game_user_level,0"},
        {"use", [] { VESSAReport::reportUse("axe", -1, std::nullopt, "9", "0"); }, "um_plus_game_use",
         "reporter,unity|game_item,axe|game_amount,-1|game_coin,|game_level,9|game_user_level,0"},
    };
    for (const Case& c : cases) {
        host->calls.clear();
        c.report();
        EXPECT_EQ(onlyEvent(), std::make_pair(c.event, c.param)) << c.what;
    }
}

// One report leaves two lines: the first with the arguments as given, the second with the finished
// parameter text exactly as it goes to the host.
TEST_F(VESSAReportTest, ReportEventWritesItsDebugLine) {
    VESSAReport::reportLevel("4", "1", "5230", "0");
    EXPECT_TRUE(log.contains(eng::LogChannel::Info,
                             "VESSAMSG VESSAUnityReport reportLevel level 4 status 1 duration "
                             "5230 user_level 0"));
    EXPECT_TRUE(log.contains(eng::LogChannel::Info,
                             "VESSAMSG VESSAUnityReport reportEvent name um_plus_game_level param reporter,unity|"
                             "game_level,4|game_status,1|game_duration,5230|game_user_level,0"));
}

TEST_F(VESSAReportTest, RunCountIsAddedLastToTheCallersMap) {
    VESSAUtil::AppRunCount(1);
    EventParam param;
    param.add("Level", "3");
    VESSAReport::reportEventWithRunCount("LevelButtonDown", &param);
    EXPECT_EQ(onlyEvent(),
              std::make_pair(std::string("LevelButtonDown"), std::string("reporter,unity|Level,3|RunCount,1")));
    // The count goes into the caller's own map, not into a copy, so a map used again already holds
    // RunCount.
    ASSERT_EQ(param.entries().size(), 2u);
    EXPECT_EQ(param.entries().back().first, "RunCount");
}

TEST_F(VESSAReportTest, RunCountWithoutAMapAndNeverTwice) {
    VESSAReport::reportEventWithRunCount("e", nullptr);
    // A null map is allowed and the count is then the only pair; it is 0 because nothing here has
    // counted a run.
    EXPECT_EQ(onlyEvent().second, "reporter,unity|RunCount,0");
    host->calls.clear();
    EventParam param;
    param.add("RunCount", "9");
    VESSAReport::reportEventWithRunCount("e", &param);
    // The caller's 9 stays, although the counter stands at 0. The event is still sent, with a
    // warning instead of a second field of the same name.
    EXPECT_EQ(onlyEvent().second, "reporter,unity|RunCount,9");
    EXPECT_TRUE(log.contains(eng::LogChannel::Warning, "already holds RunCount"));
}

}  // namespace
