// `timberline --update-config` as a process against a local HTTPS server: what it prints,
// its exit code, what it stores and what it asks the server.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>
#include "engine/platform/Preferences.h"
#include "support/HttpsServer.h"

namespace {

namespace fs = std::filesystem;
using testsupport::HttpsServer;
using testsupport::TestCertificate;

// Both paths begin with a slash because the routes match on it, while the URLs the tool prints are
// root followed by the path without that slash, so root must end in one.
constexpr const char* kGbPath = "/appserver/index.php/GetGBConfig";
constexpr const char* kAdPath = "/appserver/index.php/GetADConfig";
// The channel "remote" differs from the "desktop" the tool starts with, so the channel sent with
// the ad request tells which configuration was in force by then.
const std::string kRemoteGb = R"({"appname":"Remote","channel":"remote","advertparam_levelend_it_levelinterval":2})";
const std::string kRemoteAd = R"({"vendorList":[],"placeList":[]})";
// An ad configuration where the service configuration belongs, with a TopOn key in it.
const std::string kTopOnKey = "c0ffee5ecret4f1d2b3a";
// Built from kTopOnKey, so it has to stay below it: constants of one file are initialised in the
// order they are written.
const std::string kAdConfigText =
    R"({"vendorList":[{"name":"TopOn","appid":"a62b1|)" + kTopOnKey + R"("}],"placeList":[]})";

// What one run of the tool left behind. exitCode stays -1 unless the process ended by a normal
// exit.
struct ToolRun {
    int exitCode = -1;
    std::vector<std::string> lines;  ///< stdout
    double seconds = 0;
    // Compares whole lines, so a summary with anything before or after the expected text does not
    // count.
    bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    std::string all() const {
        std::string s;
        for (auto& l : lines) s += l + "\n";
        return s;
    }
};

// Each test gets its own data directory and its own server. The handlers answer on other threads
// while the test thread waits for the tool, so gbMode and seen may only be touched with m held.
class UpdateConfigTest : public ::testing::Test {
protected:
    // An ASSERT that fails here skips the test body, so no test runs without a certificate or a
    // data directory.
    void SetUp() override {
        ASSERT_FALSE(TestCertificate::get().cert.empty()) << "openssl could not make a certificate";
        // A writable array and not a pointer to the literal, because mkdtemp overwrites the X's in
        // place.
        char pattern[] = "/tmp/timberline-update-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dataDir = pattern;
        server.routes().Post(kGbPath, [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            std::string mode;
            {
                // The mode is copied and the lock released before the answer is made. Held through
                // the stall below, it would block the ad request in record() until the sleep was
                // over.
                std::lock_guard lock(m);
                mode = gbMode;
            }
            // "empty" sends status 200 without a body, and "huge" sends 16 << 20 = 16,777,216
            // bytes, sixteen times the 1 MiB the tool accepts.
            if (mode == "ok")
                res.set_content(kRemoteGb, "application/json");
            else if (mode == "500")
                res.status = 500;
            else if (mode == "404")
                res.status = 404;
            else if (mode == "empty")
                res.status = 200;
            else if (mode == "adcfg")
                res.set_content(kAdConfigText, "application/json");
            else if (mode == "html")
                res.set_content("<html>busy</html>", "text/html");
            else if (mode == "huge")
                res.set_content(std::string(16u << 20, 'x'), "application/json");
            else if (mode == "stall") {
                // Longer than both the one-second time-out of the stall test and its upper bound
                // of 2.4 s, so a tool that waited for this answer would fail there.
                std::this_thread::sleep_for(std::chrono::milliseconds(2500));
                res.set_content(kRemoteGb, "application/json");
            } else if (mode == "redirect")
                res.set_redirect("http://127.0.0.1:9/appserver/index.php/GetGBConfig");
        });
        // The ad route has no modes: once a request gets here it succeeds, so the ad outcome
        // depends only on whether the tool asks and whether it trusts the certificate.
        server.routes().Post(kAdPath, [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content(kRemoteAd, "application/json");
        });
        // Started after the routes are in place, and root is known only from here on.
        root = server.start();
    }
    // Also runs when SetUp stopped at an ASSERT. The error_code form of remove_all keeps a failed
    // clean-up from throwing.
    void TearDown() override {
        server.stop();
        std::error_code ec;
        fs::remove_all(dataDir, ec);
    }

    // A request without a channel is kept with an empty one, so it shows up as a mismatch and is
    // not lost.
    void record(const httplib::Request& req) {
        std::lock_guard lock(m);
        seen.push_back({req.path, req.get_param_value("channel")});
    }
    // Returns a copy, so the caller can walk through it without holding the lock.
    std::vector<std::pair<std::string, std::string>> requests() {
        std::lock_guard lock(m);
        return seen;
    }
    // Also forgets the earlier requests, so requests() then tells only of runs made after this
    // call.
    void serve(const std::string& mode) {
        std::lock_guard lock(m);
        gbMode = mode;
        seen.clear();
    }

    // Runs the tool to its end through the shell, so flags may hold several arguments. stdout
    // comes back through the pipe; stderr goes to a file in the data directory that each call
    // overwrites.
    ToolRun update(const std::string& flags) {
        const std::string cmd = std::string(TIMBERLINE_BINARY_DIR) + "/timberline --data-dir " + dataDir +
                                " --update-config " + flags + " 2>" + dataDir + "/stderr.txt";
        ToolRun r;
        const auto began = std::chrono::steady_clock::now();
        FILE* p = popen(cmd.c_str(), "r");
        char buf[4096];
        std::string out;
        while (p && fgets(buf, sizeof buf, p)) out += buf;
        // pclose waits for the process and yields its status, so the time taken below covers the
        // whole run, start-up included.
        const int status = p ? pclose(p) : -1;
        r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        // Anything but a normal exit, a failed popen too, becomes -1, which is none of the codes
        // 0, 1 and 2 the tests expect.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) r.lines.push_back(line);
        return r;
    }
    // The flags of a run that should reach the server: the test certificate is given as the CA
    // file, without which the tool refuses the connection.
    std::string trusted() const { return "--server " + root + " --ca-file " + TestCertificate::get().cert; }
    // Opens the store afresh at each call, so it reads what the finished tool wrote to disk. The
    // tests take "" to mean that nothing was stored.
    std::string stored(const std::string& key) const {
        eng::Preferences prefs(dataDir + "/prefs.db");
        return prefs.getString(key);
    }
    std::string logText() const {
        std::ifstream in(dataDir + "/timberline.log", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::string dataDir, root;
    HttpsServer server;
    std::mutex m;
    std::string gbMode = "ok";
    std::vector<std::pair<std::string, std::string>> seen;  ///< path, channel sent
};

TEST_F(UpdateConfigTest, ANewConfigurationIsStoredThenTheAdConfigurationIsAskedWithItsChannel) {
    ToolRun r = update(trusted());
    EXPECT_EQ(r.exitCode, 0) << r.all();
    // The whole output is compared, so an added line or a changed order fails as well as a changed
    // text.
    const std::vector<std::string> expected = {
        "service start: VESSAManager.init",
        "service start: done (channel desktop)",
        "service configuration: POST " + root + "appserver/index.php/GetGBConfig (channel desktop)",
        "service configuration: updated (" + std::to_string(kRemoteGb.size()) + " bytes)",
        "ad configuration: POST " + root + "appserver/index.php/GetADConfig (channel remote)",
        "ad configuration: updated (" + std::to_string(kRemoteAd.size()) + " bytes)",
        "summary: service configuration updated (" + std::to_string(kRemoteGb.size()) + " bytes)",
        "summary: ad configuration updated (" + std::to_string(kRemoteAd.size()) + " bytes)",
    };
    EXPECT_EQ(r.lines, expected);
    EXPECT_EQ(stored("gbconfig"), kRemoteGb) << "stored verbatim";
    EXPECT_EQ(stored("adconfig"), kRemoteAd);
    using Seen = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(requests(), (Seen{{kGbPath, "desktop"}, {kAdPath, "remote"}}));

    // The same answers again: nothing changes, and that is no error.
    serve("ok");
    // The list of requests was emptied just before, so the one compared below holds this run's two
    // requests only.
    r = update(trusted());
    EXPECT_EQ(r.exitCode, 0) << r.all();
    EXPECT_TRUE(r.has("summary: service configuration unchanged (same with local)")) << r.all();
    EXPECT_TRUE(r.has("summary: ad configuration unchanged (same with local)")) << r.all();
    // The shipped file names another channel, so it wins at this start: its channel is sent.
    EXPECT_EQ(requests(), (Seen{{kGbPath, "desktop"}, {kAdPath, "desktop"}}));
    EXPECT_EQ(stored("gbconfig"), kRemoteGb);
}

// One way for the service request to fail. The two summaries are the texts after "summary: ...
// configuration "; with trust false the --ca-file flag is left out.
struct FailureCase {
    const char* name;
    const char* mode;
    bool trust;
    std::string flags;
    std::string serviceSummary;
    std::string adSummary;
    bool adRequested;
};
// GoogleTest finds this by its name and argument type, and prints the case's name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class UpdateConfigFailureTest : public UpdateConfigTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(UpdateConfigFailureTest, NothingIsStoredAndTheExitCodeIsOne) {
    const FailureCase& c = GetParam();
    serve(c.mode);
    const std::string flags = (c.trust ? trusted() : "--server " + root) + (c.flags.empty() ? "" : " " + c.flags);
    const ToolRun r = update(flags);

    EXPECT_EQ(r.exitCode, 1) << r.all();
    EXPECT_TRUE(r.has("summary: service configuration " + c.serviceSummary)) << r.all();
    EXPECT_TRUE(r.has("summary: ad configuration " + c.adSummary)) << r.all();
    // The data directory is new for each case, so an empty value means the failed answer wrote
    // nothing.
    EXPECT_EQ(stored("gbconfig"), "");
    EXPECT_TRUE(r.has("service start: done (channel desktop)")) << "the service did start: " << r.all();
    // The default of -1 tells a counter that was never written from one that holds 0.
    EXPECT_EQ(eng::Preferences(dataDir + "/prefs.db").getInt("appruncount", -1), -1) << "a tool run is no run";
    bool adAsked = false;
    for (auto& [path, channel] : requests()) adAsked |= path == kAdPath;
    if (c.trust) {
        EXPECT_EQ(adAsked, c.adRequested);
        EXPECT_EQ(stored("adconfig"), c.adRequested ? kRemoteAd : "");
    }
}

// Made from the text itself: kRemoteAd has 32 characters, so this reads "updated (32 bytes)".
const std::string kAdUpdated = "updated (" + std::to_string(kRemoteAd.size()) + " bytes)";
// libcurl's own wording for a certificate it cannot verify. Both requests end with it, since the
// ad request is still tried after the first one fails.
const std::string kNotTrusted = "failed: SSL peer certificate or SSH remote key was not OK";

// A service request that yields no usable body still lets the ad request go out; only a body that
// arrives and is then rejected, as in NotJson, holds it back. The names become part of the test
// names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, UpdateConfigFailureTest,
    ::testing::Values(
        FailureCase{"Status500", "500", true, "", "failed: HTTP status 500", kAdUpdated, true},
        FailureCase{"Status404", "404", true, "", "failed: HTTP status 404", kAdUpdated, true},
        FailureCase{"Empty", "empty", true, "", "failed: no body in the answer", kAdUpdated, true},
        FailureCase{"NotJson", "html", true, "",
                    "failed: the text is not valid JSON: [json.exception.parse_error.101] parse error at line 1, "
                    "column 1: syntax error while parsing value - invalid literal; last read: '<'",
                    "not requested (the service configuration was not accepted)", false},
        FailureCase{"OverTheCap", "huge", true, "", "failed: response body over 1 MiB", kAdUpdated, true},
        FailureCase{"RedirectToHttp", "redirect", true, "",
                    "failed: redirect refused (https only): http://127.0.0.1:9/appserver/index.php/GetGBConfig",
                    kAdUpdated, true},
        FailureCase{"NotTrusted", "ok", false, "", kNotTrusted, kNotTrusted, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateConfigTest, ABodyOverTheCapLeavesAShortLog) {
    serve("huge");
    const ToolRun r = update(trusted());
    EXPECT_EQ(r.exitCode, 1);
    const std::string log = logText();
    EXPECT_LT(log.size(), 100u * 1024) << "the 16 MiB body stays out of the log";
    // The line break at the end of the searched text makes sure that nothing of the body follows
    // the message on its line.
    EXPECT_NE(log.find("VESSAMSG VESSAManager adver get remote config netRequest error response body over 1 MiB\n"),
              std::string::npos);
    std::size_t longest = 0;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) longest = std::max(longest, line.size());
    // The limit on the total size alone would still let a single line of nearly 100 KiB through.
    EXPECT_LT(longest, 4096u + 200u);
}

TEST_F(UpdateConfigTest, ANetworkKeyInAConfigurationTextIsNeverShownInTheClear) {
    serve("adcfg");
    const ToolRun r = update(trusted());
    // Fatal, because without the stored text the later runs would have no key to hide and the
    // checks below would prove nothing.
    ASSERT_EQ(stored("gbconfig"), kAdConfigText) << r.all();  // an object: taken as it came
    // The next start reads it from the store and logs it again.
    int status = 0;
    const std::string game = std::string(TIMBERLINE_BINARY_DIR) + "/timberline --data-dir " + dataDir;
    FILE* p = popen((game + " --headless --frames 5 2>&1").c_str(), "r");
    std::string played;
    char buf[4096];
    while (p && fgets(buf, sizeof buf, p)) played += buf;
    status = p ? pclose(p) : -1;
    EXPECT_EQ(WEXITSTATUS(status), 0) << played;
    // Reads the same store a third way. Both game runs send stderr into the pipe, so stderr.txt
    // still holds the update's own.
    p = popen((game + " --print-prefs 2>&1").c_str(), "r");
    std::string printed;
    while (p && fgets(buf, sizeof buf, p)) printed += buf;
    if (p) pclose(p);
    std::ifstream err(dataDir + "/stderr.txt");
    const std::string stderrText((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    const std::string log = logText();
    // These three show that the text was written out at all; otherwise a missing key could simply
    // mean a missing text.
    EXPECT_NE(log.find("get remote config {"), std::string::npos) << log;
    EXPECT_NE(log.find("read localCFG {"), std::string::npos) << log;
    EXPECT_NE(printed.find("gbconfig\t{"), std::string::npos) << printed;
    const std::string shown = "a62b1|****************2b3a";  // the last 4 of 20 characters
    for (const auto& [what, text] :
         {std::pair{"log", log}, std::pair{"stdout", r.all()}, std::pair{"stderr", stderrText},
          std::pair{"the run", played}, std::pair{"--print-prefs", printed}}) {
        // Two overlapping pieces of the key, its first 12 characters and everything from the ninth
        // on. The four characters the mask leaves visible are too short to match either.
        EXPECT_EQ(text.find(kTopOnKey.substr(0, 12)), std::string::npos) << what << ":\n" << text;
        EXPECT_EQ(text.find(kTopOnKey.substr(8)), std::string::npos) << what << ":\n" << text;
    }
    EXPECT_NE(log.find(shown), std::string::npos) << log;
    EXPECT_NE(printed.find(shown), std::string::npos) << printed;
}

TEST_F(UpdateConfigTest, AStallFailsAfterTheTimeout) {
    serve("stall");
    // The time-out is in seconds: the tool gives up after 1 s, while the server would answer after
    // 2.5 s.
    const ToolRun r = update(trusted() + " --timeout 1");
    EXPECT_EQ(r.exitCode, 1) << r.all();
    EXPECT_TRUE(r.has("summary: service configuration failed: Timeout was reached")) << r.all();
    // About the time-out, not the server's 2.5 s; the ad request that follows is quick.
    EXPECT_GE(r.seconds, 0.95);
    EXPECT_LT(r.seconds, 2.4);
    EXPECT_EQ(stored("gbconfig"), "");
}

// Exit code 2 stands for flags the tool cannot use, apart from the 1 of a request that failed. The
// cases cover a server that is not https, missing values, a zero and a non-numeric time-out, and a
// CA file that does not exist.
TEST_F(UpdateConfigTest, BadFlagsExitWithTwoAndAskNothing) {
    for (const std::string& flags :
         {std::string("--server http://127.0.0.1:9/"), std::string("--server"), std::string("--timeout 0"),
          std::string("--timeout soon"), "--server " + root + " --ca-file " + dataDir + "/none.pem",
          std::string("--ca-file")}) {
        const ToolRun r = update(flags);
        EXPECT_EQ(r.exitCode, 2) << flags;
    }
    // Checked once after the loop, as seen keeps growing over all the runs.
    EXPECT_TRUE(requests().empty());
}

}  // namespace
