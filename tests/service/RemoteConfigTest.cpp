// The remote update of the service configuration and the file download, against a local
// HTTPS server standing in for the publisher's server.
#include <optional>
#include "StartFixture.h"

using namespace Vessa;

namespace svctest {
namespace {

// Runs the remote configuration update and the file download over real HTTPS requests and checks
// what ends up in preferences, host calls, log lines and files. The fixture registers the routes,
// starts the server and writes its address into settings.json. A test then sets the status and
// body of the answer in the shared script and runs the task to its end. The handlers record the
// configuration requests under a mutex, so a test can check their order as well as their content.
// The update tests call init first, so that a configuration is in force which the answer can
// replace or leave alone.
constexpr const char* kShipped = R"({"appname":"Timberline","channel":"desktop","debug":false})";
constexpr const char* kAdConfig = R"({"vendorList":[],"placeList":[]})";

/// What the stand-in server answers and what it was asked.
struct ServerScript {
    // Set this and gbBody before the task runs: the handler reads both outside the mutex.
    int gbStatus = 200;
    std::optional<std::string> gbBody;  ///< none: an answer without content
    struct Seen {
        std::string path, body, contentType;
    };
    // Guards seen, which httplib's worker threads append to while the test thread may be reading
    // it.
    std::mutex m;
    std::vector<Seen> seen;
    // Copies the paths out under the lock, so callers compare without holding it. A caller that
    // already holds m must read seen directly, because std::mutex cannot be locked twice by one
    // thread.
    std::vector<std::string> paths() {
        std::lock_guard lock(m);
        std::vector<std::string> out;
        for (auto& s : seen) out.push_back(s.path);
        return out;
    }
};

class RemoteConfigTest : public StartTest {
protected:
    // The order matters: the base creates the data folder that the assets go below, the routes are
    // registered before the server starts, and the address written to settings.json is known only
    // once start() returns.
    void SetUp() override {
        StartTest::SetUp();
        // A fatal failure here leaves SetUp and keeps the test body from running, so a machine
        // without a usable openssl gets this message instead of a row of connection errors.
        ASSERT_FALSE(TestCertificate::get().cert.empty()) << "openssl could not make a certificate";
        assets = useOwnAssets();
        writeFile(assets + "/StreamingAssets/gbcfg.json", kShipped);
        // Each handler that records keeps its own copy of this lambda, but all of them write to
        // the one script of the fixture. They must not run once the fixture is gone.
        auto record = [this](const httplib::Request& req) {
            std::lock_guard lock(script.m);
            script.seen.push_back({req.path, req.body, req.get_header_value("Content-Type")});
        };
        server.routes().Post("/appserver/index.php/GetGBConfig",
                             [this, record](const httplib::Request& req, httplib::Response& res) {
                                 record(req);
                                 res.status = script.gbStatus;
                                 // Without a body nothing is set at all, which is different from
                                 // sending an empty JSON text; the NoBody case depends on it.
                                 if (script.gbBody) res.set_content(*script.gbBody, "application/json");
                             });
        server.routes().Post("/appserver/index.php/GetADConfig",
                             [record](const httplib::Request& req, httplib::Response& res) {
                                 record(req);
                                 res.set_content(kAdConfig, "application/json");
                             });
        server.routes().Get("/files/blob", [](const httplib::Request&, httplib::Response& res) {
            // The length is given because the text holds a zero byte: built from the bare literal,
            // the string would stop after six bytes. The line break and the bytes above 0x7f would
            // show up any text conversion on the way to the file.
            res.set_content(std::string("\x89PNG\r\n\0\xff end", 11), "application/octet-stream");
        });
        server.routes().Get("/files/missing",
                            [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        root = server.start();
        useServerRoot(root);
    }
    // The server stops first, so no handler can touch the script while the layers are being reset.
    void TearDown() override {
        server.stop();
        StartTest::TearDown();
    }
    // Can be called again after init to send later requests elsewhere; the reset makes the
    // settings come from the rewritten file. The address must end in a slash, because the update
    // appends appserver/index.php/GetGBConfig to it directly.
    void useServerRoot(const std::string& address) {
        writeFile(assets + "/StreamingAssets/settings.json", R"({"server_root":")" + address + R"("})");
        VessaSettings::reset();
    }
    static std::string storedGb() { return VESSAUtil::getPreferenceString(VESSAUtil::PREFERENCE_TAG_GBCONFIG); }

    std::string assets;
    ServerScript script;
    HttpsServer server;
    std::string root;
};

// The end state alone cannot show the order of the steps, so a special host takes a snapshot at
// the moment it is told of the new configuration: the stored text, the channel in force and the
// requests made so far.
TEST_F(RemoteConfigTest, ANewConfigurationIsReadStoredAndHandedOverBeforeTheAdUpdate) {
    ASSERT_TRUE(VESSAManager::init());
    const std::string body = R"({"appname":"Remote","channel":"remote","debug":true})";
    script.gbBody = body;

    // What was already done when the host heard of the new configuration.
    struct Snapshot {
        std::string stored;
        OptString channel;
        std::vector<std::string> paths;
    };
    std::vector<Snapshot> atHostCall;
    class CheckingHost : public RecordingHost {
    public:
        std::function<void()> onSetGBConfig;
        // The snapshot is taken before the call is recorded, and the call is still passed on, so
        // callsOf works as with the plain recording host.
        void callStatic(const std::string& c, const std::string& m, const HostArgs& a) override {
            if (m == "setGBConfig") onSetGBConfig();
            RecordingHost::callStatic(c, m, a);
        }
    };
    auto checking = std::make_unique<CheckingHost>();
    checking->onSetGBConfig = [&] { atHostCall.push_back({storedGb(), VESSAManager::channel(), script.paths()}); };
    // The pointer is taken before the move, because NativeHost owns the host afterwards. It
    // replaces the fixture's pointer, so that host->callsOf below asks the host now in use.
    host = checking.get();
    NativeHost::setHost(std::move(checking));

    run(VESSAManager::updateRemoteConfig());

    EXPECT_TRUE(
        log.contains("VESSAMSG VESSAManager adver updateRemoteConfig " + root + "appserver/index.php/GetGBConfig"));
    EXPECT_TRUE(log.contains("VESSAMSG VESSAManager adver get remote config " + body));
    EXPECT_EQ(VESSAManager::appname(), "Remote");
    EXPECT_TRUE(VESSAManager::ifDebug());
    EXPECT_EQ(storedGb(), body);
    const auto calls = host->callsOf("setGBConfig");
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].args.size(), 2u);
    EXPECT_EQ(argText(calls[0].args[0]), "<none>");
    EXPECT_EQ(argText(calls[0].args[1]), body);
    ASSERT_EQ(atHostCall.size(), 1u);
    EXPECT_EQ(atHostCall[0].stored, body) << "stored before the host is told";
    EXPECT_EQ(atHostCall[0].channel, "remote") << "read before the host is told";
    EXPECT_EQ(atHostCall[0].paths, std::vector<std::string>{"/appserver/index.php/GetGBConfig"})
        << "the ad update starts only afterwards";

    // Both requests carry the form; the ad request the channel now in force.
    std::lock_guard lock(script.m);
    // The lock stays held to the end of the test, so the requests are read from seen here and not
    // through paths().
    ASSERT_EQ(script.seen.size(), 2u);
    EXPECT_EQ(script.seen[0].contentType, "application/x-www-form-urlencoded");
    // The first request goes out while the shipped configuration is still in force, so it names
    // desktop; the second follows the switch and names remote.
    EXPECT_NE(script.seen[0].body.find("channel=desktop"), std::string::npos) << script.seen[0].body;
    EXPECT_NE(script.seen[0].body.find("&os=Android"), std::string::npos);
    EXPECT_TRUE(script.seen[0].body.starts_with("did="));
    EXPECT_EQ(script.seen[1].path, "/appserver/index.php/GetADConfig");
    EXPECT_NE(script.seen[1].body.find("channel=remote"), std::string::npos) << script.seen[1].body;
    EXPECT_EQ(VESSAUtil::getPreferenceString(VESSAUtil::PREFERENCE_TAG_ADCONFIG), kAdConfig);
}

// The comparison is on the stored text. An equal answer skips reading, storing and the host call,
// but the ad update still follows.
TEST_F(RemoteConfigTest, AResponseEqualToTheStoredCopyChangesNothing) {
    // The channel equals the shipped one, so init keeps this stored copy in force instead of the
    // shipped file.
    const std::string storedCfg = R"({"appname":"Stored","channel":"desktop"})";
    VESSAUtil::setPreferenceString(VESSAUtil::PREFERENCE_TAG_GBCONFIG, storedCfg);
    ASSERT_TRUE(VESSAManager::init());
    script.gbBody = storedCfg;
    // Drops the lines written by init, so the checks below speak of the update alone.
    log.clear();

    run(VESSAManager::updateRemoteConfig());

    EXPECT_TRUE(log.contains("VESSAMSG VESSAManager adver get remote config same with local"));
    EXPECT_FALSE(log.contains("read gbcfg"));
    EXPECT_TRUE(host->callsOf("setGBConfig").empty());
    EXPECT_EQ(storedGb(), storedCfg);
    EXPECT_EQ(script.paths(),
              (std::vector<std::string>{"/appserver/index.php/GetGBConfig", "/appserver/index.php/GetADConfig"}));
}

struct FailureCase {
    const char* name;
    // Sends the update to a port where the test server does not listen; status and body then play
    // no part.
    bool unreachable;
    int status;
    std::optional<std::string> body;
    // The text after the common "VESSAMSG VESSAManager adver " prefix.
    const char* errorLine;
    // True when no usable answer came at all, false when a body came but could not be read as a
    // configuration.
    bool adUpdateRuns;
};

class RemoteFailureTest : public RemoteConfigTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RemoteFailureTest, FailuresLeaveTheConfigurationInForce) {
    const FailureCase& c = GetParam();
    // Stores the same text that is shipped, so an overwritten or cleared copy would show in the
    // comparison with kShipped afterwards.
    VESSAUtil::setPreferenceString(VESSAUtil::PREFERENCE_TAG_GBCONFIG, kShipped);
    ASSERT_TRUE(VESSAManager::init());
    // Changed only after init, so that the start is the same in every case and just the update
    // meets the dead address.
    if (c.unreachable) useServerRoot("https://127.0.0.1:1/");
    script.gbStatus = c.status;
    script.gbBody = c.body;
    log.clear();

    run(VESSAManager::updateRemoteConfig());

    EXPECT_TRUE(log.contains(eng::LogChannel::Error, std::string("VESSAMSG VESSAManager adver ") + c.errorLine))
        << c.errorLine;
    EXPECT_EQ(VESSAManager::appname(), "Timberline");
    EXPECT_EQ(VESSAManager::channel(), "desktop");
    EXPECT_EQ(storedGb(), kShipped);
    EXPECT_TRUE(host->callsOf("setGBConfig").empty());
    // Checked in the log because the ad update writes this line even when its own request cannot
    // reach the server, which the recorded paths could not show.
    EXPECT_EQ(log.contains("VESSAMSG AdvertManager updateRemoteConfig "), c.adUpdateRuns);
    if (!c.unreachable) {
        std::vector<std::string> expected{"/appserver/index.php/GetGBConfig"};
        if (c.adUpdateRuns) expected.push_back("/appserver/index.php/GetADConfig");
        EXPECT_EQ(script.paths(), expected);
    }
}

// A 500 counts as a request error although it has a body, so "oops" is never parsed. The text
// [1,2] is valid JSON but still refused, since a configuration has to be an object. The last
// function turns the case name into part of the test name, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, RemoteFailureTest,
    ::testing::Values(FailureCase{"Unreachable", true, 200, std::nullopt, "get remote config netRequest error ", true},
                      FailureCase{"HttpError", false, 500, std::string("oops"), "get remote config netRequest error ",
                                  true},
                      FailureCase{"NoBody", false, 200, std::nullopt, "get remote config error", true},
                      FailureCase{"NotJson", false, 200, std::string("<html>busy</html>"), "read gbcfg failed", false},
                      FailureCase{"NotAnObject", false, 200, std::string("[1,2]"), "read gbcfg failed", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoteConfigTest, TheHttpErrorIsDescribed) {
    ASSERT_TRUE(VESSAManager::init());
    script.gbStatus = 503;
    run(VESSAManager::updateRemoteConfig());
    const int i = lineIndex("VESSAMSG VESSAManager adver get remote config netRequest error ");
    // lineIndex gives -1 when nothing matches; stopping here keeps that from being used as an
    // index below.
    ASSERT_GE(i, 0);
    EXPECT_NE(log.lines()[i].text.find("503"), std::string::npos) << log.lines()[i].text;
}

// --- Download ------------------------------------------------------------------------------

TEST_F(RemoteConfigTest, DownloadWritesTheBodyByteForByte) {
    // The old file has 28 bytes and the download 11, so writing over it without cutting it off
    // would leave a visible tail.
    writeFile(dataDir + "/Vessa/blob.bin", "old contents that are longer");
    run(VESSAUtil::netRequest(root + "files/blob", "Vessa/blob.bin"));

    std::ifstream in(dataDir + "/Vessa/blob.bin", std::ios::binary);
    // The extra parentheses around the first iterator keep the compiler from reading this line as
    // a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, std::string("\x89PNG\r\n\0\xff end", 11));
    for (const std::string& line :
         {"Download url " + root + "files/blob", "Download url " + root + "files/blob return ",
          std::string("Download file save file Vessa/blob.bin"), std::string("Download file return call")})
        EXPECT_TRUE(log.contains("VESSAMSG VESSAUtil " + line)) << line;
}

// The download is first written under the final name plus ".part". A symbolic link already at that
// name must be replaced, not followed: the file it points to keeps its text, the result arrives
// under the final name and the temporary name is gone.
TEST_F(RemoteConfigTest, ALinkLeftAtTheTemporaryNameIsNeverWrittenThrough) {
    // Lies beside the data folder; the process id keeps test runs going on at the same time apart.
    const std::string victim = dataDir + "/../tl-victim-" + std::to_string(::getpid());
    writeFile(victim, "root:x:0:0\n");
    std::filesystem::create_directories(dataDir + "/Vessa");
    std::filesystem::create_symlink(victim, dataDir + "/Vessa/blob.bin.part");
    run(VESSAUtil::netRequest(root + "files/blob", "Vessa/blob.bin"));
    std::ifstream in(victim, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "root:x:0:0\n");
    EXPECT_EQ(std::filesystem::file_size(dataDir + "/Vessa/blob.bin"), 11u);
    EXPECT_FALSE(std::filesystem::exists(dataDir + "/Vessa/blob.bin.part"));
    // Removed by hand, as it is not inside the data folder.
    std::filesystem::remove(victim);
}

// A 404 is handled as a request error. The closing "return call" line is written all the same, so
// that line alone does not mean a file was saved.
TEST_F(RemoteConfigTest, AFailedDownloadWritesNothing) {
    run(VESSAUtil::netRequest(root + "files/missing", "Vessa/missing.bin"));
    EXPECT_TRUE(log.contains(eng::LogChannel::Error, "VESSAMSG VESSAUtil PollenNetLoader netRequest error "));
    EXPECT_TRUE(log.contains("VESSAMSG VESSAUtil Download file return call"));
    EXPECT_FALSE(std::filesystem::exists(dataDir + "/Vessa/missing.bin"));
}

TEST_F(RemoteConfigTest, ADownloadMayGoOnlyIntoTheDataFolder) {
    const std::string outside =
        std::filesystem::path(dataDir).parent_path().string() + "/tl-outside-" + std::to_string(::getpid()) + ".bin";
    // Names that climb out of the folder, an absolute name elsewhere, an empty name and the folder
    // itself. The name dataDir + "/../escape.bin" begins with the folder's own path, so comparing
    // the start of the text would accept it; the path has to be resolved first.
    for (const std::string& name : {std::string("../escape.bin"), std::string("Vessa/../../escape.bin"), outside,
                                    dataDir + "/../escape.bin", std::string(""), dataDir}) {
        SCOPED_TRACE(name);
        // Otherwise the refusal of an earlier name could stay in the log while a later one is
        // checked.
        log.clear();
        run(VESSAUtil::netRequest(root + "files/blob", name));
        EXPECT_TRUE(log.contains(eng::LogChannel::Error,
                                 "VESSAMSG VESSAUtil Download refused, file outside the data folder " + name));
        EXPECT_FALSE(log.contains("Download url"));
    }
    EXPECT_FALSE(std::filesystem::exists(outside));
    // Three of the names above resolve to this one file, so a single check covers them.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dataDir).parent_path() / "escape.bin"));
    EXPECT_TRUE(script.paths().empty()) << "nothing was requested";

    // An absolute name inside the folder is fine.
    run(VESSAUtil::netRequest(root + "files/blob", dataDir + "/inside.bin"));
    EXPECT_TRUE(std::filesystem::exists(dataDir + "/inside.bin"));
}

}  // namespace
}  // namespace svctest
