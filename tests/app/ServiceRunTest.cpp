// The service and ad layers as a publisher meets them through the executable: the shipped
// files of a copied assets folder, the sandbox networks, and what a run leaves in its data
// folder (analytics, log, preferences).
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include "GameProcess.h"
#include "ShellRun.h"

namespace {

namespace fs = std::filesystem;
using gametest::Launch;
using shelltest::countOf;
using shelltest::readAll;

struct ServiceRunTest : ::testing::Test {
    fs::path root;
    void SetUp() override {
        root = fs::temp_directory_path() / ("tl-service-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
        fs::copy(std::string(TIMBERLINE_BINARY_DIR) + "/assets", assets(), fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path assets() const { return root / "assets"; }
    fs::path data() const { return root / "data"; }
    fs::path streaming(const std::string& name) const { return assets() / "StreamingAssets" / name; }
    void write(const fs::path& file, const std::string& text) const { std::ofstream(file, std::ios::trunc) << text; }

    /// The game on the copied assets and the test's data folder, with `args` after that.
    gametest::Finished game(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--data-dir", data().string()});
        Launch l{std::move(args), {{"TIMBERLINE_ASSETS", assets().string()}}};
        l.timeoutSeconds = 60;
        return gametest::run(l);
    }
    /// A bot run of level 1 on sandbox networks that behave as `sandbox` (the "default" member).
    gametest::Finished botRun(const std::string& sandbox) const {
        write(root / "sandbox.json", R"({"default": )" + sandbox + "}");
        return game({"--headless", "--autoplay", "--levels", "1-1", "--seed", "3", "--ad-sandbox",
                     (root / "sandbox.json").string()});
    }
    std::string analytics() const { return readAll(data() / "analytics.jsonl"); }
};

TEST_F(ServiceRunTest, AnalyticsValuesDecodeToWhatTheNetworkSaid) {
    // Every network fails with a message that holds a literal percent sequence.
    const auto r = botRun(R"({"fillRate": 0, "latencyMin": 0.1, "latencyMax": 0.1, "loadErrorMessage": "50%2C off"})");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string events = analytics();
    EXPECT_GT(countOf(events, "|event-name,onAdFailed|event-value,50%252C off\""), 0) << events;
    EXPECT_EQ(countOf(events, "50%2C off"), 0) << "a raw \"%2C\" decodes as a comma: " << events;
    // Texts without "%", "|" or "," go out byte for byte.
    EXPECT_GT(countOf(events, "|ad-id,sandbox-topon-interstitial|event-name,request\""), 0) << events;
}

TEST_F(ServiceRunTest, ABadPacingValueIsNamedAndTheShippedValueKept) {
    // Interval 1 from level 1: only the cooling time keeps the ad from every level end.
    const struct {
        const char* cooling;  // as written in gbcfg.json
        const char* shown;    // in the error line
    } cases[] = {{R"("abc")", R"("abc")"}, {"1e30", "1e+30"}, {"99999999999", "99999999999"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cooling);
        fs::remove_all(data());
        write(streaming("gbcfg.json"), std::string(R"({"appname":"Timberline","channel":"desktop",)") +
                                           R"("advertparam_levelend_it_lowerlevel":1,)" +
                                           R"("advertparam_levelend_it_levelinterval":1,)" +
                                           R"("advertparam_levelend_it_levelcoolingtime":)" + c.cooling + "}");
        write(root / "sandbox.json", R"({"default": {"fillRate": 1, "latencyMin": 0.1, "latencyMax": 0.1}})");
        const auto r = game({"--headless", "--autoplay", "--levels", "1-4", "--seed", "3", "--ad-sandbox",
                             (root / "sandbox.json").string()});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const std::string log = readAll(data() / "timberline.log");
        EXPECT_EQ(countOf(log, std::string("[error] VESSAMSG VESSAManager adver gbcfg.json member "
                                           "advertparam_levelend_it_levelcoolingtime value ") +
                                   c.shown + " is not a whole number from -2147483648 to 2147483647, 30 used"),
                  1)
            << log;
        // Four level ends a few seconds apart: one show, then 30 s of cooling (read as 0, all four).
        EXPECT_EQ(countOf(analytics(), "\"iner_trigger\""), 1) << analytics();
    }
}

TEST_F(ServiceRunTest, EachSettingTheGameDoesNotKnowIsSaidOnce) {
    write(streaming("settings.json"),
          R"({"server_root":"https://vessa.example.com/","remote_updates":true,"ask_ad_consent":false,"lang":"de"})");
    const auto r = game({"--headless", "--frames", "30"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string log = readAll(data() / "timberline.log");
    for (const char* line : {"settings.json member remote_updates value true is not a setting the game knows, ignored",
                             R"(settings.json member lang value "de" is not a setting the game knows, ignored)"})
        EXPECT_EQ(countOf(log, std::string("[error] VESSAMSG VessaSettings ") + line), 1) << line << "\n" << log;
    EXPECT_EQ(countOf(log, "is not a setting the game knows"), 2) << "known members pass without a word";
}

}  // namespace
