// The ad overlay: a full-screen sandbox ad pauses the game, takes every tap, offers its
// close button on time, and follows the game into the next scene.
#include <gtest/gtest.h>
#include "ads/networks/Sandbox.h"
#include "ads/networks/SandboxScreen.h"
#include "app/AdOverlay.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/platform/Image.h"
#include "engine/ui/UILayout.h"
#include "support/OffscreenLoop.h"

namespace {

namespace sb = Vessa::advertisement::sandbox;
// One frame at 60 frames a second. Tests count time in frames: 125 of them are about 2.08 s and
// 305 about 5.08 s.
constexpr float kDt = 1.0f / 60.0f;

// Each test has its own engine, but the sandbox and its screen keep static state that all tests in
// the process share, hence the resets on both sides. A test puts an ad up with present(), runs
// frames so that the overlay catches up with the screen, looks at the overlay's nodes through
// overlayPart(), and reads from ended how the ad finished.
struct AdOverlayTest : ::testing::Test {
    eng::Engine engine;
    std::vector<sb::AdOutcome> ended;
    void SetUp() override {
        sb::Sandbox::reset();
        sb::SandboxScreen::reset();
        engine.scenes().setSceneList({"1", "2"});
        // The builder adds nothing and reports success, so loading "2" works without any level
        // content.
        engine.scenes().setBuilder([](eng::Scene&) { return true; });
        engine.scenes().createEmptyScene("1", 0);
        eng::installTapRouting(engine);
        app::installAdOverlay(engine);
    }
    // Handlers made by present() capture this fixture, and a test may finish with its ad still up,
    // as the paused-game one does. The static screen therefore has to be cleared before the
    // fixture is destroyed.
    void TearDown() override {
        sb::SandboxScreen::reset();
        sb::Sandbox::reset();
    }
    // Completed is only the outcome asked for. What lands in ended is what the screen reports,
    // which for a video closed early is Skipped.
    void present(sb::AdKind kind) {
        sb::SandboxScreen::Handlers h;
        h.ended = [this](sb::AdOutcome o) { ended.push_back(o); };
        ASSERT_TRUE(sb::SandboxScreen::present(kind, "TopOn", "unit-1", sb::AdOutcome::Completed, h));
    }
    // Searches the active scene on each call and gives null when the root or the path is missing.
    // After a scene load callers have to ask again, since a node found earlier belonged to the
    // scene that was active then.
    eng::GameObject* overlayPart(const char* path) {
        eng::GameObject* root = engine.scene()->find("AdOverlay");
        if (!root) return nullptr;
        eng::Transform* t = root->transform().find(path);
        return t ? &t->gameObject() : nullptr;
    }
    // Presses and releases at the centre of the button's laid-out rectangle, each in a frame of
    // its own, so one tap also moves the engine on by two frames. The target itself must carry a
    // Button.
    void tap(eng::GameObject& target) {
        auto* b = target.getComponent<eng::Button>();
        ASSERT_NE(b, nullptr);
        eng::Vec2 screen{float(engine.settings().screenWidth), float(engine.settings().screenHeight)};
        eng::Vec2 p = eng::layoutRect(*b, screen).center();
        engine.input().injectPointerDown(p);
        engine.frame(kDt);
        engine.input().injectPointerUp(p);
        engine.frame(kDt);
    }
};

TEST_F(AdOverlayTest, InterstitialPausesTheGameAndClosesAfterTwoSeconds) {
    present(sb::AdKind::Interstitial);
    engine.frame(kDt);
    eng::GameObject* full = overlayPart("FullScreen");
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(full->activeSelf());
    EXPECT_EQ(engine.timeScale, 0.0f);
    EXPECT_TRUE(eng::AudioBackend::paused()) << "the game's sound waits too";
    EXPECT_FALSE(overlayPart("FullScreen/Close")->activeSelf());

    double before = engine.time();
    // 125 / 60 is about 2.08 s. Game time is frozen at scale 0, so the ad's own countdown has to
    // advance by something other than engine.time(), or the close button would never come.
    engine.run(125, kDt);              // just past 2 s on screen
    EXPECT_EQ(engine.time(), before);  // game time stood still
    eng::GameObject* close = overlayPart("FullScreen/Close");
    ASSERT_TRUE(close->activeSelf());
    tap(*close);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_FALSE(sb::SandboxScreen::fullScreenShowing());
    // The ad has already left the screen here. The overlay learns of it when a frame runs, so it
    // gets one more before its node, the time scale and the sound are checked.
    engine.frame(kDt);
    EXPECT_FALSE(overlayPart("FullScreen")->activeSelf());
    EXPECT_EQ(engine.timeScale, 1.0f);
    EXPECT_FALSE(eng::AudioBackend::paused());
}

TEST_F(AdOverlayTest, AGamePausedBeforeTheAdStaysPausedAfterIt) {
    engine.timeScale = 0.0f;  // the pause panel is open
    // This frame has no ad. An overlay that wrote 1 to the time scale whenever nothing is showing
    // would unpause the game here.
    engine.frame(kDt);
    EXPECT_EQ(engine.timeScale, 0.0f) << "no ad: the overlay leaves the time alone";
    present(sb::AdKind::Interstitial);
    engine.frame(kDt);
    EXPECT_EQ(engine.timeScale, 0.0f);
}

TEST_F(AdOverlayTest, RewardedVideoClosedEarlyIsSkippedAndTheOverlayFollowsSceneChanges) {
    present(sb::AdKind::RewardedVideo);
    engine.frame(kDt);
    auto* countdown = overlayPart("FullScreen/Card/Countdown")->getComponent<eng::TextWidget>();
    // Read after a single frame, so the label still shows the full five seconds.
    EXPECT_EQ(countdown->text, "Reward in 5 s");
    engine.scenes().loadScene("2");  // the level moves on while the ad is up
    // The scene change and the overlay's appearance in the new scene need not fall in the same
    // frame, so two are run.
    engine.frame(kDt);
    engine.frame(kDt);
    EXPECT_EQ(engine.scenes().activeSceneName(), "2");
    eng::GameObject* close = overlayPart("FullScreen/Close");
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(overlayPart("FullScreen")->activeSelf());
    tap(*close);
    ASSERT_EQ(ended.size(), 1u);
    // Only five frames have run since the ad went up, two of them in tap(): about 0.08 s of a 5 s
    // countdown. The reward is not earned, although present() asked for Completed.
    EXPECT_EQ(ended[0], sb::AdOutcome::Skipped);
}

TEST_F(AdOverlayTest, ATapOnABannerIsAClickAndItsCloseButtonClosesIt) {
    int clicks = 0, closes = 0;
    sb::BannerHandlers h;
    h.clicked = [&] { ++clicks; };
    h.closed = [&] { ++closes; };
    // The last member decides whether the banner gets a close button: true for the top one, false
    // for the bottom one.
    sb::SandboxScreen::showBanner({"TopOn", "banner-1", sb::BannerEdge::Top, true}, h);
    sb::SandboxScreen::showBanner({"Admob", "banner-2", sb::BannerEdge::Bottom, false}, {});
    engine.frame(kDt);
    eng::GameObject* top = overlayPart("TopBanner");
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(top->activeSelf());
    EXPECT_FALSE(overlayPart("BottomBanner/Close")->activeSelf()) << "that banner has no close button";
    tap(*top);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(closes, 0);
    // This button sits under the banner's own node, which is a button as well. The tap must reach
    // the inner one alone, so closes goes to 1 while clicks stays at 1.
    tap(*overlayPart("TopBanner/Close"));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(clicks, 1) << "the close button is not a click";
    engine.frame(kDt);
    // The pointer from before the close can still be used because the overlay switches the node
    // off and keeps it.
    EXPECT_FALSE(top->activeSelf());
    EXPECT_EQ(sb::SandboxScreen::banners().size(), 1u);
}

TEST_F(AdOverlayTest, AdLeftAloneEndsByItselfWithItsOutcome) {
    present(sb::AdKind::RewardedVideo);
    // 305 / 60 is about 5.08 s, so the countdown runs out with a few frames to spare, in which the
    // overlay can restore the time scale. With no tap, the outcome is the one given to present().
    engine.run(305, kDt);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], sb::AdOutcome::Completed);
    EXPECT_EQ(engine.timeScale, 1.0f);
}

}  // namespace

// Drawn: the ad card covers the middle of the level with the backdrop dimming the rest.
#include <cstdlib>
#include "PixelProbe.h"
#include "app/WindowLoop.h"
#include "content/Scenes.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Renderer.h"

namespace {

TEST(AdOverlayRenderTest, FullScreenAdIsDrawnOverTheLevel) {
    // SDL reads these variables when it starts its video and audio, so they must be set before the
    // offscreen loop is opened.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    sb::Sandbox::reset();
    sb::SandboxScreen::reset();
    eng::Paths::setAssetsDir(std::string(TIMBERLINE_SOURCE_DIR) + "/assets");
    eng::Preferences::setShared(std::make_unique<eng::Preferences>(":memory:"));
    eng::Engine engine;
    content::installScenes(engine);
    eng::installTapRouting(engine);
    app::installAdOverlay(engine);
    auto loop = test::openOffscreenLoop(engine);
    ASSERT_TRUE(loop) << "no GL ES 3 context through SDL's offscreen driver";
    engine.scenes().loadScene("1");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(loop->step(kDt));
    ASSERT_TRUE(sb::SandboxScreen::present(sb::AdKind::RewardedVideo, "Admob", "sandbox-admob-rewardvideo",
                                           sb::AdOutcome::Completed, {}));
    // The first three frames bring the level up; these three let the overlay appear and be drawn
    // before the pixels are read.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(loop->step(kDt));
    test::Frame f;
    ASSERT_TRUE(loop->readPixels(f.rgba, f.width, f.height));
    // The picture is written before the colour checks, so it is there to look at when one of them
    // fails.
    EXPECT_TRUE(eng::savePng(std::string(TIMBERLINE_BINARY_DIR) + "/ad_overlay.png", f.rgba, f.width, f.height));
    // Cream card in the middle, dark backdrop near the top corners.
    test::Rgb mid = f.at(f.width / 2, f.height / 2 - 150);
    EXPECT_GT(mid.r, 200);
    EXPECT_GT(mid.g, 190);
    test::Rgb corner = f.at(10, f.height - 150);
    // A sum below 150 means an average below 50 for each channel: the check asks for darkness,
    // whatever the tint.
    EXPECT_LT(corner.r + corner.g + corner.b, 150);
    loop.reset();
    sb::SandboxScreen::reset();
    sb::Sandbox::reset();
}

}  // namespace
