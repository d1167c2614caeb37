// The service start: run count, stored against shipped configuration, the ad manager.
#include <optional>
#include "StartFixture.h"

using namespace Vessa;
using advertisement::AdvertManager;

namespace svctest {
namespace {

class VESSAManagerInitTest : public StartTest {
protected:
    /// Own assets with this shipped gbcfg.json (none: no file).
    void shipped(const std::optional<std::string>& text) {
        // The assets directory is replaced even when no text is given; otherwise the game's real
        // gbcfg.json would be found and "no file" could not be tried.
        const std::string dir = useOwnAssets();
        if (text) writeFile(dir + "/StreamingAssets/gbcfg.json", *text);
    }
    // Writes the preference that init reads as the local configuration, so it has to be called
    // before init.
    static void stored(const std::string& text) {
        VESSAUtil::setPreferenceString(VESSAUtil::PREFERENCE_TAG_GBCONFIG, text);
    }
    static std::string storedText() { return VESSAUtil::getPreferenceString(VESSAUtil::PREFERENCE_TAG_GBCONFIG); }
};

TEST_F(VESSAManagerInitTest, FirstStartUsesTheShippedFileAndCountsRunOne) {
    const std::string file = VESSAUtil::getStringFromStreamingAssets("gbcfg.json");
    ASSERT_FALSE(file.empty());

    EXPECT_TRUE(VESSAManager::init());

    // Without an argument AppRunCount reads the counter, with one it sets it. A fresh process
    // stands at 0 and init adds one.
    EXPECT_EQ(VESSAUtil::AppRunCount(), 1);
    EXPECT_TRUE(VESSAManager::ifInit());
    EXPECT_TRUE(log.contains("VESSAMSG VESSAManager adver VESSAManager init"));
    EXPECT_TRUE(log.contains("VESSAMSG VESSAManager adver VESSAManager read localCFG "));
    // The file's line breaks reach the log escaped.
    EXPECT_TRUE(log.contains("VESSAMSG VESSAManager adver VESSAManager read localCFG null use assets " +
                             eng::Log::printable(file)));
    EXPECT_EQ(VESSAManager::appname(), "Timberline");
    EXPECT_EQ(VESSAManager::channel(), "desktop");
    EXPECT_EQ(storedText(), "") << "the start stores nothing";
    AdvertManager* manager = AdvertManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->AppName(), "Timberline");
    // The placement comes from the shipped file, which shows that init handed the configuration to
    // the manager and did not just create it.
    EXPECT_NE(manager->getPlacement(std::string("levelend_it")), nullptr);
}

TEST_F(VESSAManagerInitTest, ASecondInitDoesNothingAndCountsNoRun) {
    // Starting from 4, the first init makes 5 and the refused second one must leave it there. The
    // log is cleared in between, so the line counted below belongs to the second call alone: it is
    // written before init finds that it has already run.
    VESSAUtil::AppRunCount(4);
    ASSERT_TRUE(VESSAManager::init());
    AdvertManager* manager = AdvertManager::Instance();
    log.clear();

    EXPECT_FALSE(VESSAManager::init());

    EXPECT_EQ(VESSAUtil::AppRunCount(), 5);
    EXPECT_EQ(AdvertManager::Instance(), manager);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "VESSAMSG VESSAManager adver VESSAManager init");
}

struct ChannelCase {
    // Becomes the last part of the test's name, so GoogleTest needs it to be unique and made of
    // letters, digits and underscores only.
    const char* name;
    const char* storedCfg;
    const char* shippedCfg;
    // True when the shipped text parses and its channel differs from the stored one, or when the
    // stored text does not parse.
    bool shippedWins;
    const char* errorLine;  ///< expected error line, or nullptr for none
};

class ChannelChoiceTest : public VESSAManagerInitTest, public ::testing::WithParamInterface<ChannelCase> {};

// The two texts carry different appnames, so the name read after init tells which one was taken.
// Channels are compared exactly, including case. A missing channel equals another missing one but
// differs from any that is given: stored without a channel against shipped "a" means the shipped
// file wins.
TEST_P(ChannelChoiceTest, ShippedFileWinsOnlyWhenItNamesAnotherChannel) {
    const ChannelCase& c = GetParam();
    shipped(std::string(c.shippedCfg));
    stored(c.storedCfg);

    ASSERT_TRUE(VESSAManager::init());

    EXPECT_EQ(VESSAManager::appname(), c.shippedWins ? "shipped" : "stored");
    EXPECT_EQ(storedText(), c.storedCfg) << "the stored copy stays until a remote update replaces it";
    EXPECT_TRUE(log.contains("VESSAMSG VESSAManager adver VESSAManager read assetsCFG " + std::string(c.shippedCfg)));
    // A change of channel is logged as an error even though init succeeds. A missing channel
    // prints as nothing, which is why the line for MissingInStored has two spaces after "local".
    if (c.errorLine) {
        EXPECT_TRUE(log.contains(eng::LogChannel::Error, std::string("VESSAMSG VESSAManager adver ") + c.errorLine));
    } else
        EXPECT_FALSE(log.contains(eng::LogChannel::Error, "VESSAMSG VESSAManager adver"));
}

INSTANTIATE_TEST_SUITE_P(
    Channels, ChannelChoiceTest,
    ::testing::Values(ChannelCase{"Same", R"({"appname":"stored","channel":"a"})",
                                  R"({"appname":"shipped","channel":"a"})", false, nullptr},
                      ChannelCase{"Different", R"({"appname":"stored","channel":"store"})",
                                  R"({"appname":"shipped","channel":"desk"})", true,
                                  "Init with diff channel local store assets desk"},
                      ChannelCase{"BothMissing", R"({"appname":"stored"})", R"({"appname":"shipped"})", false, nullptr},
                      ChannelCase{"MissingInShipped", R"({"appname":"stored","channel":"a"})",
                                  R"({"appname":"shipped"})", true, "Init with diff channel local a assets "},
                      ChannelCase{"MissingInStored", R"({"appname":"stored"})",
                                  R"({"appname":"shipped","channel":"a"})", true,
                                  "Init with diff channel local  assets a"},
                      ChannelCase{"CaseMatters", R"({"appname":"stored","channel":"A"})",
                                  R"({"appname":"shipped","channel":"a"})", true,
                                  "Init with diff channel local A assets a"},
                      // A text that does not parse names no channel: the other one is used.
                      ChannelCase{"ShippedNotJson", R"({"appname":"stored","channel":"a"})", "{broken", false,
                                  "VESSAManager assetsCFG is not a JSON object, use local"},
                      ChannelCase{"StoredNotJson", "{broken", R"({"appname":"shipped","channel":"a"})", true,
                                  "VESSAManager localCFG is not a JSON object, use assets"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VESSAManagerInitTest, SameChannelLogsBothChannels) {
    shipped(std::string(R"({"appname":"shipped","channel":"a"})"));
    stored(R"({"appname":"stored","channel":"a"})");
    ASSERT_TRUE(VESSAManager::init());
    EXPECT_TRUE(log.contains("VESSAMSG VESSAManager adver VESSAManager read localChannel a assetsChannel a"));
}

TEST_F(VESSAManagerInitTest, StoredConfigurationIsUsedWithoutComparisonWhenNothingIsShipped) {
    // An empty file counts as no file: in both turns the stored text is used and no channel line
    // is logged.
    for (const std::optional<std::string>& file : {std::optional<std::string>(), std::optional<std::string>("")}) {
        SCOPED_TRACE(file ? "empty file" : "no file");
        // init works once per process, so without this reset the second turn would fail at its
        // ASSERT_TRUE.
        testsupport::FreshProcess::resetLayers();
        log.clear();
        shipped(file);
        stored(R"({"appname":"stored","channel":"s","debug":true})");

        ASSERT_TRUE(VESSAManager::init());

        EXPECT_EQ(VESSAManager::appname(), "stored");
        EXPECT_EQ(VESSAManager::channel(), "s");
        EXPECT_TRUE(VESSAManager::ifDebug());
        EXPECT_FALSE(log.contains("read localChannel"));
        EXPECT_TRUE(AdvertManager::Instance()->ifDebug()) << "the manager gets the debug flag of the configuration";
    }
}

// A missing configuration is an error in the log but not a failed start: init returns true, the
// run is counted and the manager exists. The name is then nullopt rather than an empty text, and
// debug is off.
TEST_F(VESSAManagerInitTest, WithoutAnyConfigurationTheManagerIsStillCreated) {
    shipped(std::nullopt);

    EXPECT_TRUE(VESSAManager::init());

    EXPECT_TRUE(log.contains(eng::LogChannel::Error, "VESSAMSG VESSAManager adver Can not find gbcfg.json"));
    EXPECT_FALSE(VESSAManager::hasGbConfig());
    EXPECT_EQ(VESSAManager::appname(), std::nullopt);
    EXPECT_FALSE(VESSAManager::ifDebug());
    AdvertManager* manager = AdvertManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->AppName(), std::nullopt);
    EXPECT_FALSE(manager->ifDebug());
    EXPECT_EQ(VESSAUtil::AppRunCount(), 1);
}

TEST_F(VESSAManagerInitTest, AConfigurationWithoutLevelEndPacingIsWarnedOfOnceAtStart) {
    const char* warning =
        "VESSAMSG VESSAManager adver no pacing parameters (advertparam_levelend_it_*) in the "
        "configuration: the level-end interstitial will show at every level end";
    // One member whose name starts with advertparam_levelend_it_ is enough to silence the warning,
    // whether its value is a number or a text such as "30". A parameter of another placement does
    // not count, and having no file at all warns as well.
    struct Case {
        std::optional<std::string> shippedCfg;
        bool warned;
    } cases[] = {
        {std::string(R"({"appname":"a","channel":"c"})"), true},
        {std::string(R"({"channel":"c","advertparam_other_lowerlevel":3})"), true},
        {std::nullopt, true},
        {std::string(R"({"channel":"c","advertparam_levelend_it_levelinterval":2})"), false},
        {std::string(R"({"channel":"c","advertparam_levelend_it_levelcoolingtime":"30"})"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shippedCfg.value_or("no file"));
        testsupport::FreshProcess::resetLayers();
        log.clear();
        shipped(c.shippedCfg);
        ASSERT_TRUE(VESSAManager::init());
        // The refused second init is part of the check: the count below would be 2 if the warning
        // were written before the test for an earlier start.
        EXPECT_FALSE(VESSAManager::init());
        EXPECT_EQ(log.count(warning), c.warned ? 1 : 0);
        if (c.warned) {
            EXPECT_TRUE(log.contains(eng::LogChannel::Warning, warning));
        }
    }
}

TEST_F(VESSAManagerInitTest, SetAppRunCountTellsTheHost) {
    // Called without init, so passing the number to the host does not depend on the service having
    // started.
    VESSAManager::setAppRunCount(12);
    const auto calls = host->callsOf("setAppRunCount");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].className, "com.corvid.larkin.CVDInterfManager");
    ASSERT_EQ(calls[0].args.size(), 1u);
    // std::get throws if the argument was passed as another type, so this pins the 32-bit integer
    // as well as the value.
    EXPECT_EQ(std::get<std::int32_t>(calls[0].args[0]), 12);
}

}  // namespace
}  // namespace svctest
