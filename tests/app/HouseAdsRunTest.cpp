// House ads as a player meets them, through the executable in a window: the revive video's
// placement has a house unit as its only unit, a lost round's Continue shows the promotion's
// card (its title, its address, its picture), and a tap on the card opens the address with
// the desktop's opener. The run's analytics carry the family's events like any network's.
#include <gtest/gtest.h>
#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include "GameProcess.h"
#include "ShellRun.h"

namespace {

namespace fs = std::filesystem;
using shelltest::countOf;
using shelltest::readAll;

constexpr const char* kAdConfig = R"({
  "vendorList": [{ "name": "House", "appid": "house" }],
  "placeList": [{
    "name": "pastlevel_rv", "type": "RewardVideo", "playModel": "Priority", "launchTime": 0, "show": true,
    "adList": [{ "source": "House", "adid": "timberline-boss-rush", "loadSecond": 0, "showTimes": 0 }]
  }]
})";

// Level 1 on a fresh install: three throws into the empty corner lose the round, Continue
// plays the revive video, and a tap on its card follows the promotion.
constexpr const char* kRecording = R"(timberline-recording 1
seed 11
screen 540 960
frames-per-second 60
30 down 60 850
+1 up 60 850
70 down 60 850
+1 up 60 850
110 down 60 850
+1 up 60 850
300 down 270 515
+1 up 270 515
340 down 270 480
+1 up 270 480
end 380
)";

struct HouseAdsRunTest : ::testing::Test {
    fs::path root;
    void SetUp() override {
        root = fs::temp_directory_path() / ("tl-house-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "bin");
        fs::copy(std::string(TIMBERLINE_BINARY_DIR) + "/assets", root / "assets", fs::copy_options::recursive);
        std::ofstream(root / "assets" / "StreamingAssets" / "adcfg.json", std::ios::trunc) << kAdConfig;
        std::ofstream(root / "recording.txt") << kRecording;
        // A desktop opener that writes down what it was asked to open.
        std::ofstream(root / "bin" / "xdg-open")
            << "#!/bin/sh\necho \"$1\" >> '" << (root / "opened.txt").string() << "'\n";
        fs::permissions(root / "bin" / "xdg-open", fs::perms::owner_all);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(root);
    }
    /// The opener runs beside the game and may finish after it: read once it has stopped growing.
    std::string opened() const {
        std::string last = readAll(root / "opened.txt");
        for (int still = 0; still < 3;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const std::string now = readAll(root / "opened.txt");
            still = now == last ? still + 1 : 0;
            last = now;
        }
        return last;
    }
};

TEST_F(HouseAdsRunTest, APlacementOfHouseAdsOnlyShowsThePromotionAndATapOpensIt) {
    gametest::Launch l;
    l.args = {"--data-dir",   (root / "data").string(),      "--replay",      (root / "recording.txt").string(),
              "--screenshot", (root / "house.png").string(), "--print-screen"};
    l.env = {{"TIMBERLINE_ASSETS", (root / "assets").string()},
             {"PATH", (root / "bin").string() + ":" + std::getenv("PATH")}};
    l.timeoutSeconds = 120;
    const auto run = gametest::run(l);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // The card on screen: the promotion's title and address, not the sandbox's poster.
    EXPECT_EQ(countOf(run.output, "\"Boss Rush: ten bosses, one axe\""), 1) << run.output;
    EXPECT_EQ(countOf(run.output, "\"https://vessa.example.com/games/boss-rush\""), 1) << run.output;
    EXPECT_TRUE(fs::exists(root / "house.png")) << "the window drew the card";

    EXPECT_EQ(opened(), "https://vessa.example.com/games/boss-rush\n");
    const std::string events = readAll(root / "data" / "analytics.jsonl");
    for (const char* name : {"request", "onAdReady", "onAdShow", "onAdClick"})
        EXPECT_EQ(countOf(events, std::string("House-RewardVideo\",\"param\":\"reporter,unity|ad-id,timberline-boss-"
                                              "rush|event-name,") +
                                      name + "\""),
                  1)
            << name << "\n"
            << events;
}

}  // namespace
