/*
 * Configuration texts go in through readGbConfig and are read back through the name accessors, the
 * two flags and getGBConfigString, and the calls to the host are checked argument by argument. The
 * record is static, so successive reads within one test build on each other, and several tests
 * depend on that order. A readable text replaces the names but keeps flags it does not mention,
 * while an empty or unreadable text leaves the record as it was. Log lines are checked too, so
 * log.clear() comes before a step whose own lines are counted or searched.
 */
#include "ServiceFixture.h"
#include "service/VESSAManager.h"

using namespace Vessa;
using svctest::argText;
using svctest::ServiceTest;

namespace {

class VESSAManagerTest : public ServiceTest {};

TEST_F(VESSAManagerTest, RecordBeforeAnyConfiguration) {
    // With nothing read, a name is none rather than an empty text and the flags are false, so
    // callers can tell "not configured" from "configured as empty".
    EXPECT_FALSE(VESSAManager::hasGbConfig());
    EXPECT_EQ(VESSAManager::appname(), std::nullopt);
    EXPECT_EQ(VESSAManager::channel(), std::nullopt);
    EXPECT_FALSE(VESSAManager::ifDebug());
    EXPECT_FALSE(VESSAManager::ifLocal());
    EXPECT_FALSE(VESSAManager::isUnityMode());
    EXPECT_EQ(VESSAManager::getGBConfigString("appname"), std::nullopt);
}

// Three reads show two different rules. The second text has no appname, so the name "A" from the
// first is gone, yet the third text mentions neither debug nor uselocal and both stay true from
// the second. A flag is therefore turned off by an explicit false or by reset(), not by leaving it
// out.
TEST_F(VESSAManagerTest, DebugFlagKeepsItsValueWhenMissing) {
    ASSERT_TRUE(VESSAManager::readGbConfig(R"({"appname":"A"})"));
    EXPECT_FALSE(VESSAManager::ifDebug());
    ASSERT_TRUE(VESSAManager::readGbConfig(R"({"debug":true,"uselocal":true})"));
    EXPECT_TRUE(VESSAManager::ifDebug());
    EXPECT_TRUE(VESSAManager::ifLocal());
    EXPECT_EQ(VESSAManager::appname(), std::nullopt) << "names follow the configuration in force";
    ASSERT_TRUE(VESSAManager::readGbConfig(R"({"channel":"c2"})"));
    EXPECT_TRUE(VESSAManager::ifDebug());
    EXPECT_TRUE(VESSAManager::ifLocal());
    EXPECT_EQ(VESSAManager::channel(), "c2");
}

TEST_F(VESSAManagerTest, EmptyTextChangesNothing) {
    ASSERT_TRUE(VESSAManager::readGbConfig(R"({"appname":"A","channel":"c","debug":true})"));
    // Cleared so that the count of 2 below covers only the empty and the none text, not the
    // successful read above.
    log.clear();
    // An empty or none text returns true although nothing was taken from it, so the result alone
    // does not tell a caller that a configuration exists; hasGbConfig() does.
    EXPECT_TRUE(VESSAManager::readGbConfig(""));
    EXPECT_TRUE(VESSAManager::readGbConfig(std::nullopt));
    EXPECT_EQ(VESSAManager::appname(), "A");
    EXPECT_EQ(VESSAManager::getGBConfigString("channel"), "c");
    EXPECT_TRUE(VESSAManager::ifDebug());
    EXPECT_EQ(log.count("VESSAMSG VESSAManager adver read gbcfg "), 2);
}

TEST_F(VESSAManagerTest, TextThatIsNotAJsonObjectLeavesTheRecordUnchanged) {
    ASSERT_TRUE(VESSAManager::readGbConfig(R"({"appname":"A","appdesc":"D","channel":"c","debug":true})"));
    // The list mixes broken syntax, valid JSON that is not an object, and two objects that start
    // with a good appname. One of these is cut off before its closing brace, the other holds
    // 1e400, which is beyond the range of a double. Were members applied while parsing, appname
    // would read "B" after either of them.
    for (const char* bad :
         {"{not json", "[1,2,3]", "42", "\"text\"", "{\"appname\":\"B\"", "{\"appname\":\"B\",\"x\":1e400}"}) {
        log.clear();
        EXPECT_FALSE(VESSAManager::readGbConfig(bad)) << bad;
        EXPECT_TRUE(log.contains(eng::LogChannel::Error, "VESSAMSG VESSAManager adver read gbcfg failed")) << bad;
        EXPECT_EQ(VESSAManager::appname(), "A");
        EXPECT_EQ(VESSAManager::appdesc(), "D");
        EXPECT_EQ(VESSAManager::channel(), "c");
        EXPECT_TRUE(VESSAManager::ifDebug());
        EXPECT_EQ(VESSAManager::getGBConfigString("appname"), "A");
    }
}

TEST_F(VESSAManagerTest, AParseErrorNamesWhereAndWhatTheParserFound) {
    struct Case {
        const char* text;
        const char* where;
    } cases[] = {
        {"<html>busy</html>", "line 1, column 1"},
        {"{\"appname\":\"A\",\n \"channel\": }", "line 2, column 13"},
        {"{\"appname\":\"B\"", "line 1, column 15"},
    };
    for (const Case& c : cases) {
        log.clear();
        EXPECT_FALSE(VESSAManager::readGbConfig(std::string(c.text)));
        // An ASSERT, because back() on the next line needs at least one log line to exist.
        ASSERT_EQ(log.count("VESSAMSG VESSAManager adver read gbcfg failed: the text is not valid JSON: "), 1)
            << c.text;
        const std::string line = log.lines().back().text;
        EXPECT_NE(line.find(std::string("parse error at ") + c.where), std::string::npos) << line;
        EXPECT_NE(line.find("syntax error"), std::string::npos) << line;
    }
}

// A number or a boolean comes back as its JSON text, 3 as "3" and false as "false", while a string
// comes back without quotes. A null member reads as none, just like one that is missing.
TEST_F(VESSAManagerTest, ConfigMembersAsText) {
    ASSERT_TRUE(VESSAManager::readGbConfig(
        R"({"appname":"Timberline","advertparam_x_lowerlevel":3,"advertparam_x_levelinterval":"2","nothing":null,"flag":false})"));
    EXPECT_EQ(VESSAManager::getGBConfigString("appname"), "Timberline");
    EXPECT_EQ(VESSAManager::getGBConfigString("advertparam_x_lowerlevel"), "3");
    EXPECT_EQ(VESSAManager::getGBConfigString("advertparam_x_levelinterval"), "2");
    EXPECT_EQ(VESSAManager::getGBConfigString("flag"), "false");
    EXPECT_EQ(VESSAManager::getGBConfigString("nothing"), std::nullopt);
    EXPECT_EQ(VESSAManager::getGBConfigString("missing"), std::nullopt);
    auto members = VESSAManager::gbConfigMembers();
    // The null member is still listed here, which makes five, although getGBConfigString gives
    // none for it.
    ASSERT_EQ(members.size(), 5u);
    EXPECT_EQ(members[0].first, "appname");
    // Members keep the order of the text. Sorted by name, advertparam_x_levelinterval would come
    // first and appname behind it.
    EXPECT_EQ(members[1], (std::pair<std::string, std::string>{"advertparam_x_lowerlevel", "3"}));
}

TEST_F(VESSAManagerTest, ShippedConfigurationReads) {
    // This reads the real asset, so an edit to gbcfg.json that touches one of the values below has
    // to be made here as well.
    ASSERT_TRUE(VESSAManager::readGbConfig(VESSAUtil::getStringFromStreamingAssets("gbcfg.json")));
    EXPECT_EQ(VESSAManager::appname(), "Timberline");
    EXPECT_TRUE(VESSAManager::appdesc().has_value());
    EXPECT_EQ(VESSAManager::channel(), "desktop");
    EXPECT_FALSE(VESSAManager::ifDebug());
    EXPECT_FALSE(VESSAManager::ifLocal());
    EXPECT_EQ(VESSAManager::getGBConfigString("advertparam_levelend_it_lowerlevel"), "3");
    EXPECT_EQ(VESSAManager::getGBConfigString("advertparam_levelend_it_levelinterval"), "2");
    EXPECT_EQ(VESSAManager::getGBConfigString("advertparam_levelend_it_levelcoolingtime"), "30");
}

TEST_F(VESSAManagerTest, ResetForgetsEverything) {
    ASSERT_TRUE(VESSAManager::readGbConfig(R"({"appname":"A","debug":true})"));
    // With an argument isUnityMode sets the mode, without one it reads it. It is set here so that
    // the false after reset() proves something.
    VESSAManager::isUnityMode(true);
    VESSAManager::reset();
    EXPECT_FALSE(VESSAManager::hasGbConfig());
    EXPECT_FALSE(VESSAManager::ifDebug());
    EXPECT_FALSE(VESSAManager::isUnityMode());
    EXPECT_EQ(VESSAManager::appname(), std::nullopt);
}

// None and empty text must stay distinct on the way to the host: the empty share body arrives as
// "", the absent mail body as hostNone. The share and mail calls carry a leading hostNone before
// their own arguments, while Quit and setAppRunCount do not. CallQuit reaches the host under the
// shorter name Quit.
TEST_F(VESSAManagerTest, HostCallsCarryTheirArgumentsInOrder) {
    VESSAManager::shareString("Subject", "");
    VESSAManager::mailString("support@example.com", "Feedback", std::nullopt);
    VESSAManager::CallQuit("Menu");
    VESSAManager::setAppRunCount(4);
    // Stops the test before calls[0] to calls[3] are indexed on a shorter list.
    ASSERT_EQ(host->calls.size(), 4u);
    for (const auto& c : host->calls) EXPECT_EQ(c.className, "com.corvid.larkin.CVDInterfManager");

    EXPECT_EQ(host->calls[0].method, "shareString");
    EXPECT_EQ(host->calls[0].args, (HostArgs{hostNone, std::string("Subject"), std::string("")}));
    EXPECT_EQ(host->calls[1].method, "mailString");
    EXPECT_EQ(host->calls[1].args,
              (HostArgs{hostNone, std::string("support@example.com"), std::string("Feedback"), hostNone}));
    EXPECT_EQ(host->calls[2].method, "Quit");
    EXPECT_EQ(host->calls[2].args, (HostArgs{std::string("Menu")}));
    EXPECT_EQ(host->calls[3].method, "setAppRunCount");
    // The argument is compared with its type, so the count has to arrive as a 32-bit integer and
    // not as text.
    EXPECT_EQ(host->calls[3].args, (HostArgs{std::int32_t{4}}));

    EXPECT_TRUE(log.contains(eng::LogChannel::Info, "VESSAMSG VESSAManager adver shareString subject Subject body "));
    EXPECT_TRUE(log.contains(eng::LogChannel::Info, "VESSAMSG VESSAManager adver mailString subject Feedback body "));
    EXPECT_FALSE(log.contains("support@example.com")) << "the address stays out of the log";
}

}  // namespace
