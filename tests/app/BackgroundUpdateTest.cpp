// "remote_update" in settings.json: the game runs the remote update after the main menu's
// service start and keeps playing while it runs.
#include <gtest/gtest.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include "ads/AdvertManager.h"
#include "app/UpdateConfig.h"
#include "content/Scenes.h"
#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Preferences.h"
#include "service/VESSAManager.h"
#include "service/VessaSettings.h"
#include "support/HttpsServer.h"

namespace {

namespace fs = std::filesystem;

// The parameter is the value of "remote_update". SetUp copies the assets, starts a local HTTPS
// server that plays the two config endpoints, and writes a settings.json that points to it. The
// test then steps the engine while the server's handlers count the requests.
class BackgroundUpdateTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // The server needs this certificate, so without one the test stops before anything is set
        // up.
        ASSERT_FALSE(testsupport::TestCertificate::get().cert.empty());
        char pattern[] = "/tmp/timberline-bg-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // settings.json is overwritten below, so the test works on a copy and leaves the source
        // tree alone.
        fs::copy(fs::path(TIMBERLINE_SOURCE_DIR) / "assets", dir / "assets", fs::copy_options::recursive);
        fs::create_directories(dir / "data");
        eng::Paths::setDataDir((dir / "data").string());
        eng::Paths::setAssetsDir((dir / "assets").string());
        eng::Preferences::setShared(std::make_unique<eng::Preferences>(":memory:"));
        server.routes().Post("/appserver/index.php/GetGBConfig",
                             [this](const httplib::Request&, httplib::Response& res) {
                                 // Counted before the pause, so the test sees the request as soon
                                 // as it arrives and can count the frames played while the answer
                                 // is held back.
                                 ++gbAsked;
                                 std::this_thread::sleep_for(std::chrono::milliseconds(400));  // a slow server
                                 res.set_content(R"({"appname":"Remote","channel":"desktop"})", "application/json");
                             });
        server.routes().Post("/appserver/index.php/GetADConfig",
                             [this](const httplib::Request&, httplib::Response& res) {
                                 ++adAsked;
                                 res.set_content(R"({"vendorList":[],"placeList":[]})", "application/json");
                             });
        // The address is known only once the server has started, so settings.json is written after
        // this.
        const std::string root = server.start();
        std::ofstream(dir / "assets/StreamingAssets/settings.json", std::ios::trunc)
            << R"({"server_root":")" << root << R"(","remote_update":)" << (GetParam() ? "true" : "false") << "}";
        // These keep static state across tests; clearing them makes this test read the settings
        // just written.
        Vessa::VessaSettings::reset();
        Vessa::VESSAManager::reset();
        Vessa::advertisement::AdvertManager::reset();
    }
    void TearDown() override {
        // The handlers use this fixture's counters, so the server stops before anything else is
        // taken down.
        server.stop();
        Vessa::VessaSettings::reset();
        Vessa::VESSAManager::reset();
        Vessa::advertisement::AdvertManager::reset();
        // The asset path is shared by the whole process and the copy is about to be deleted, so it
        // goes back to the source tree.
        eng::Paths::setAssetsDir(std::string(TIMBERLINE_SOURCE_DIR) + "/assets");
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    fs::path dir;
    testsupport::HttpsServer server;
    // Written by the server's threads and read by the test's own, hence atomic.
    std::atomic<int> gbAsked{0}, adAsked{0};
};

TEST_P(BackgroundUpdateTest, RunsAfterTheServiceStartWhileTheGamePlaysOn) {
    const bool on = GetParam();
    eng::Engine::Settings settings;
    settings.headless = true;
    eng::Engine engine(settings);
    content::installScenes(engine);
    // The settings are read first, since they hold the switch and the server address that the
    // update depends on.
    Vessa::VessaSettings::read();
    app::startBackgroundRemoteUpdate();
    for (int i = 0; i < 5; ++i) engine.frame(1.0f / 60.0f);
    EXPECT_EQ(gbAsked, 0) << "nothing before the service start";

    engine.scenes().loadScene("MainMenu");  // starts the service layer, then the level
    int framesWhileAsked = 0;
    // Stops at the second request. With the sleep of 5 ms, 400 rounds allow at least 2 s, well
    // over the server's 400 ms; with the setting off, 60 rounds give an unwanted request at least
    // 0.3 s to show up.
    for (int i = 0; i < (on ? 400 : 60) && adAsked == 0; ++i) {
        engine.frame(1.0f / 60.0f);
        if (gbAsked > 0) ++framesWhileAsked;
        // Frames advance by a fixed step however fast they run, but the server answers in real
        // time, so the loop has to let real time pass.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(Vessa::VESSAManager::ifInit());
    if (!on) {
        EXPECT_EQ(gbAsked + adAsked, 0) << "remote_update false: no request";
        return;
    }
    EXPECT_EQ(gbAsked, 1);
    EXPECT_EQ(adAsked, 1);
    // 400 ms at 5 ms or more a round is at most about 80 frames. A game that waited for the answer
    // inside a frame would count hardly any, and 20 leaves room for a slow machine.
    EXPECT_GT(framesWhileAsked, 20) << "frames went on while the server took its time";
    EXPECT_EQ(engine.scenes().activeSceneName(), "1") << "the main menu moved on to the level meanwhile";
    // The loop ended at the ad request, so the first answer must have been stored, unchanged, by
    // then.
    EXPECT_EQ(eng::Preferences::shared().getString("gbconfig"), R"({"appname":"Remote","channel":"desktop"})");
}

// Runs the test with the setting on and off; the names end in /On and /Off, so a failure shows
// which one it was.
INSTANTIATE_TEST_SUITE_P(Setting, BackgroundUpdateTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

}  // namespace
