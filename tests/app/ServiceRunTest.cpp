// The service and ad layers as a publisher meets them through the executable: the shipped
// files of a copied assets folder, the sandbox networks, and what a run leaves in its data
// folder (analytics, log, preferences).
#include <gtest/gtest.h>
#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include "GameProcess.h"
#include "ShellRun.h"
#include "engine/platform/Preferences.h"
#include "support/HttpsServer.h"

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
    std::string log() const { return readAll(data() / "timberline.log"); }
    std::string stored(const std::string& key) const {
        return eng::Preferences((data() / "prefs.db").string()).getString(key);
    }
    std::int32_t storedInt(const std::string& key) const {
        return eng::Preferences((data() / "prefs.db").string()).getInt(key, -1);
    }
};

/// A configuration server on this machine, trusted only through a CA file, answering with
/// the configurations the test's assets ship, as they are when asked.
struct RemoteServiceRunTest : ServiceRunTest {
    testsupport::HttpsServer server;
    std::string serverRoot;
    std::atomic<int> asked{0};
    void SetUp() override {
        ServiceRunTest::SetUp();
        ASSERT_FALSE(testsupport::TestCertificate::get().cert.empty()) << "openssl could not make a certificate";
        for (const char* name : {"GBConfig", "ADConfig"}) {
            const fs::path file = streaming(name == std::string("GBConfig") ? "gbcfg.json" : "adcfg.json");
            server.routes().Post(std::string("/appserver/index.php/Get") + name,
                                 [this, file](const httplib::Request&, httplib::Response& res) {
                                     ++asked;
                                     res.set_content(readAll(file), "application/json");
                                 });
        }
        serverRoot = server.start();
    }
    void TearDown() override {
        server.stop();
        ServiceRunTest::TearDown();
    }
    /// settings.json for this server with the remote update on; `more` adds members.
    void settings(const std::string& more) const {
        write(streaming("settings.json"),
              R"({"server_root":")" + serverRoot + R"(","remote_update":true)" + more + "}");
    }
    /// The game in an offscreen window for `frames` frames of real time, so that the
    /// background update gets its answers.
    gametest::Finished windowed(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--data-dir", data().string()});
        Launch l{std::move(args), {{"TIMBERLINE_ASSETS", assets().string()}, {"SDL_VIDEODRIVER", "offscreen"}}};
        l.timeoutSeconds = 60;
        return gametest::run(l);
    }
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

TEST_F(ServiceRunTest, AnAnswerAfterTheLoadTimeOutFillsNothing) {
    // A recorded run keeps every clock on game time: the networks' latencies and the
    // 30-second time-out of a request alike, so a minute passes in a moment.
    const struct {
        const char* latency;  // seconds, in the sandbox's terms
        bool filled;
    } cases[] = {{R"("latencyMin": 40, "latencyMax": 45)", false}, {R"("latencyMin": 20, "latencyMax": 25)", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.latency);
        fs::remove_all(data());
        write(root / "sandbox.json", std::string(R"({"default": {"fillRate": 1, )") + c.latency + "}}");
        const auto r = game({"--headless", "--frames", "4000", "--record", (root / "run.json").string(), "--ad-sandbox",
                             (root / "sandbox.json").string()});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const std::string events = analytics();
        for (const char* unit : {"sandbox-topon-interstitial", "sandbox-topon-rewardvideo",
                                 "sandbox-admob-interstitial", "sandbox-admob-rewardvideo"}) {
            const std::string of = std::string("|ad-id,") + unit + "|event-name,";
            EXPECT_EQ(countOf(events, of + "request\""), 1) << unit << "\n" << events;
            EXPECT_EQ(countOf(events, of + "onAdReady\""), c.filled ? 1 : 0) << unit << "\n" << events;
            EXPECT_EQ(countOf(events, of + "onAdFailed|event-value,load timeout\""), c.filled ? 0 : 1) << unit;
        }
        EXPECT_EQ(countOf(log(), "late answer to a load that timed out"), c.filled ? 0 : 4) << log();
    }
}

TEST_F(ServiceRunTest, AFirstPlayedRunAsksNoAdBeforeTheConsentAnswer) {
    // A played window (no bounds, no bot) on a fresh data folder puts the question; the run
    // is ended from outside after a few seconds with the question still up.
    const struct {
        const char* what;
        int stored;  // "adconsent" before the run; -1: none
        bool requested;
    } cases[] = {{"unanswered", -1, false}, {"answered in an earlier run", 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(data());
        fs::create_directories(data());
        if (c.stored >= 0) eng::Preferences((data() / "prefs.db").string()).setInt("adconsent", c.stored);
        Launch l{{"--data-dir", data().string()},
                 {{"TIMBERLINE_ASSETS", assets().string()}, {"SDL_VIDEODRIVER", "offscreen"}}};
        l.timeoutSeconds = 4;
        const auto r = gametest::run(l);
        ASSERT_TRUE(r.timedOut) << r.output;
        const std::string events = analytics();
        ASSERT_GT(countOf(events, "\"level1_enter\""), 0) << "the level started behind the question: " << events;
        EXPECT_EQ(countOf(events, "|event-name,request\"") > 0, c.requested) << events;
        EXPECT_EQ(countOf(log(), "load waits for the answer on personalised ads") > 0, !c.requested);
    }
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

// The about panel's buttons come from settings.json: the shipped file gives no address, so
// the panel offers none of Share, Privacy Policy and Feedback; a publisher's file brings them.
TEST_F(ServiceRunTest, TheShippedSettingsGiveTheAboutPanelNoAddressAndAPublishersGiveThemAll) {
    const auto shipped = nlohmann::json::parse(
        readAll(fs::path(TIMBERLINE_SOURCE_DIR) / "assets" / "StreamingAssets" / "settings.json"));
    for (const char* member : {"privacy_host", "store_page", "feedback_address"})
        EXPECT_EQ(shipped.at(member), "") << member << ": a placeholder that looks real opens nowhere";
    struct Case {
        const char* lang;
        std::vector<std::string> offers;  ///< Share, Privacy Policy, Feedback
        std::string ok;
    } cases[] = {{"en", {"Share", "Privacy Policy", "Feedback"}, "OK"},
                 {"zh", {"分享", "隐私政策", "意见反馈"}, "确定"}};
    for (const Case& c : cases) {
        for (const bool publisher : {false, true}) {
            SCOPED_TRACE(std::string(c.lang) + (publisher ? " publisher's settings" : " shipped settings"));
            const std::string assetsDir =
                publisher ? gametest::assetsWithSettings(root / c.lang, gametest::publisherSettings())
                          : assets().string();
            Launch l{{"--data-dir", (root / (std::string(c.lang) + (publisher ? "-p" : "-s"))).string(), "--headless",
                      "--scene", "about", "--lang", c.lang, "--frames", "20", "--print-screen"},
                     {{"TIMBERLINE_ASSETS", assetsDir}}};
            const auto r = gametest::run(l);
            ASSERT_EQ(r.exitCode, 0) << r.output;
            EXPECT_EQ(countOf(r.output, "\"" + c.ok + "\""), 1) << r.output;
            for (const std::string& offer : c.offers)
                EXPECT_EQ(countOf(r.output, "\"" + offer + "\""), publisher ? 1 : 0) << offer << "\n" << r.output;
        }
    }
}

TEST_F(RemoteServiceRunTest, TheGamesOwnUpdateTrustsTheCaFileOfTheSettings) {
    const std::string cert = testsupport::TestCertificate::get().cert;
    fs::copy_file(cert, streaming("staging.pem"));
    const struct {
        const char* what;
        std::string member;  // added to settings.json
        bool trusted;
    } cases[] = {{"absolute path", R"(,"ca_file":")" + cert + "\"", true},
                 {"beside settings.json", R"(,"ca_file":"staging.pem")", true},
                 {"none: the system's certificates only", "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(data());
        settings(c.member);
        asked = 0;
        const auto r = windowed({"--frames", "60"});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(stored("gbconfig").empty(), !c.trusted) << log();
        EXPECT_EQ(asked, c.trusted ? 2 : 0) << log();
        // The service configuration, then the ad configuration: both fail without trust.
        EXPECT_EQ(countOf(log(), "get remote config netRequest error SSL"), c.trusted ? 0 : 2) << log();
    }
}

TEST_F(RemoteServiceRunTest, AfterTheSecondAdConfigurationEachCallbackIsReportedOnce) {
    // The server's ad configuration names the shipped units: the first table moves to the
    // backup slot and the new one loads and shows the same units.
    settings(R"(,"ca_file":")" + testsupport::TestCertificate::get().cert + "\"");
    write(streaming("gbcfg.json"),
          R"({"appname":"Timberline","channel":"desktop",)"
          R"("advertparam_levelend_it_lowerlevel":1,"advertparam_levelend_it_levelinterval":1})");
    write(root / "sandbox.json", R"({"default": {"fillRate": 1, "latencyMin": 0.1, "latencyMax": 0.1,)"
                                 R"( "showFailRate": 0, "rewardedSkipRate": 0},)"
                                 R"( "screen": {"interstitialSeconds": 0.5, "interstitialClosableAfter": 0.2}})");
    const auto r =
        windowed({"--autoplay", "--levels", "1-2", "--seed", "3", "--ad-sandbox", (root / "sandbox.json").string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_EQ(asked, 2) << log();
    const std::string events = analytics();
    const auto of = [](const std::string& text, const std::string& unit, const std::string& name) {
        const std::string event = "|ad-id," + unit + "|event-name," + name;
        return countOf(text, event + "\"") + countOf(text, event + "|");
    };
    // The level-end ads in the order of their shows: from one "iner_trigger" to the next.
    std::vector<std::string> afterShow;
    for (auto at = events.find("\"iner_trigger\""); at != std::string::npos;) {
        const auto next = events.find("\"iner_trigger\"", at + 1);
        afterShow.push_back(events.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    ASSERT_GE(afterShow.size(), 2u) << "levels 1 and 2 end with the new table's level-end ad: " << events;
    afterShow.pop_back();  // the run ends during the last one
    for (const std::string& shown : afterShow) {
        int showed = 0, closed = 0;
        for (const char* unit :
             {"sandbox-topon-interstitial", "sandbox-admob-interstitial", "sandbox_unity_interstitial"}) {
            showed += of(shown, unit, "onAdShow");
            closed += of(shown, unit, "onAdClosed");
        }
        EXPECT_EQ(showed, 1) << shown;
        EXPECT_EQ(closed, 1) << shown;
    }
    // The Unity client also loads by itself; the others answer requests only.
    for (const char* unit : {"sandbox-topon-interstitial", "sandbox-topon-rewardvideo", "sandbox-admob-interstitial"})
        EXPECT_LE(of(events, unit, "onAdReady"), of(events, unit, "request")) << unit << ": a fill heard twice\n"
                                                                              << events;
}

TEST_F(RemoteServiceRunTest, AnUnreadableCaFileIsNamedAndTheSystemsCertificatesStay) {
    settings(R"(,"ca_file":"missing.pem")");
    const auto r = windowed({"--frames", "30"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(countOf(log(), R"(settings.json member ca_file value "missing.pem" cannot be read ()" +
                                 streaming("missing.pem").string() + "), only the system's certificates are trusted"),
              1)
        << log();
}

TEST_F(RemoteServiceRunTest, UpdateConfigSaysWhichPacingValueOfTheAnswerIsUnusable) {
    settings("");
    write(streaming("gbcfg.json"), R"({"channel":"desktop","advertparam_levelend_it_levelcoolingtime":"abc"})");
    const auto r =
        game({"--update-config", "--server", serverRoot, "--ca-file", testsupport::TestCertificate::get().cert});
    ASSERT_EQ(r.exitCode, 0) << r.output;  // the answer is a configuration: stored, with its fault said
    EXPECT_EQ(countOf(r.output,
                      "service configuration: advertparam_levelend_it_levelcoolingtime \"abc\" is not a "
                      "whole number from -2147483648 to 2147483647, 30 used\n"),
              1)
        << r.output;
    EXPECT_EQ(countOf(log(), serverRoot + "appserver/index.php/GetGBConfig member "
                                          "advertparam_levelend_it_levelcoolingtime value \"abc\""),
              1)
        << log();
}

TEST_F(RemoteServiceRunTest, UpdateConfigIsNoRunOfTheGame) {
    settings("");
    for (int i = 0; i < 2; ++i) {
        const auto r =
            game({"--update-config", "--server", serverRoot, "--ca-file", testsupport::TestCertificate::get().cert});
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    EXPECT_FALSE(stored("gbconfig").empty());
    EXPECT_EQ(storedInt("appruncount"), -1) << "two tool runs count no run";
    ASSERT_EQ(game({"--headless", "--frames", "5"}).exitCode, 0);
    EXPECT_EQ(storedInt("appruncount"), 1) << "the first run of the game";
}

TEST_F(ServiceRunTest, AShortTopOnKeyIsNotGivenAwayInTheLogOrTheReport) {
    const struct {
        const char* key;
        const char* shown;
    } cases[] = {{"Qz", "**"}, {"Qz7x9", "****9"}, {"Qz7x9w", "****9w"}, {"Qz7x9wVb3kLm", "********3kLm"}};
    const std::string shipped = readAll(streaming("adcfg.json"));
    const std::string shippedId = "sandbox-topon-app|sandbox-topon-key-1234";
    ASSERT_NE(shipped.find(shippedId), std::string::npos);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        fs::remove_all(data());
        std::string config = shipped;
        config.replace(config.find(shippedId), shippedId.size(), std::string("app|") + c.key);
        write(streaming("adcfg.json"), config);
        const auto r = game({"--headless", "--frames", "120", "--ad-report", "--verbose"});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const std::string log = readAll(data() / "timberline.log");
        EXPECT_NE(r.output.find(std::string("app|") + c.shown), std::string::npos) << r.output;
        EXPECT_NE(log.find(std::string("appId app|") + c.shown), std::string::npos) << log;
        for (const std::string& where : {r.output, log, analytics()})
            EXPECT_EQ(where.find(c.key), std::string::npos) << where;
    }
}

}  // namespace
