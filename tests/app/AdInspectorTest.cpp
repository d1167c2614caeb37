// The ad inspector in a window drawn offscreen: F2 opens it only in debug mode, the game
// stands still under it, its buttons load and show a unit through real SDL mouse events,
// and it closes again with the game going on.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include "PixelProbe.h"
#include "ads/AdvertBaseController.h"
#include "ads/AdvertLayer.h"
#include "ads/AdvertManager.h"
#include "ads/networks/Sandbox.h"
#include "ads/networks/SandboxScreen.h"
#include "app/AdInspector.h"
#include "app/AdOverlay.h"
#include "app/WindowLoop.h"
#include "content/Scenes.h"
#include "engine/core/Engine.h"
#include "engine/platform/Image.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Window.h"
#include "engine/ui/UILayout.h"
#include "service/VESSAManager.h"

namespace {

namespace fs = std::filesystem;
namespace ad = Vessa::advertisement;
namespace sb = Vessa::advertisement::sandbox;
// Drives a real window loop on SDL's offscreen driver and judges the ad inspector by its effects
// on the engine clock, the ad units' counters and the pixels read back. Each test calls startLevel
// first, since loop_ is empty until then; pressF2 and click then queue SDL events and step the
// loop so that they are handled. The preferences and the service, ad and sandbox managers are
// shared by the whole process, so SetUp puts them in a known state before anything starts. The
// loop is stepped by a fixed sixtieth of a second, so waits are counted in frames.
constexpr float kDt = 1.0f / 60.0f;

class AdInspectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to be set before the window opens, as SDL picks its video driver when video starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // An array and not a pointer to a literal, because mkdtemp writes the folder's real name
        // over the X's.
        char pattern[] = "/tmp/timberline-inspector-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        eng::Paths::setDataDir(dir_.string());
        eng::Paths::setAssetsDir(std::string(TIMBERLINE_SOURCE_DIR) + "/assets");
        // A new store for each test. It must be in place before startLevel, which writes the
        // configuration into it.
        eng::Preferences::setShared(std::make_unique<eng::Preferences>(":memory:"));
        Vessa::VESSAManager::reset();
        ad::AdvertManager::reset();
        sb::Sandbox::reset();
        sb::SandboxScreen::reset();
        // Full fill rate, no failing shows and equal latency bounds take chance out: a request is
        // filled after 0.1 s, so the tests can compare exact counts.
        ASSERT_TRUE(sb::Sandbox::loadSettingsText(
            R"({"default": {"fillRate": 1, "latencyMin": 0.1, "latencyMax": 0.1, "showFailRate": 0}})"));
    }
    void TearDown() override {
        loop_.reset();
        sb::SandboxScreen::reset();
        sb::Sandbox::reset();
        ad::AdvertManager::reset();
        Vessa::VESSAManager::reset();
        // With an error code remove_all reports a failure here instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    /// Level 1 in a window of that size, the service layer started with `debug`.
    void startLevel(bool debug, int width = 540, int height = 960) {
        // Stored before VESSAManager::init below, so that the service layer finds the debug
        // setting when it starts.
        eng::Preferences::shared().setString(
            "gbconfig",
            std::string(R"({"appname":"Timberline","channel":"desktop","debug":)") + (debug ? "true" : "false") + "}");
        content::installScenes(engine_);
        eng::installTapRouting(engine_);
        app::installAdOverlay(engine_);
        app::WindowLoopOptions o;
        o.offscreen = true;
        o.audio = false;
        o.width = width;
        o.height = height;
        loop_ = app::WindowLoop::open(engine_, o);
        ASSERT_TRUE(loop_) << "no GL ES 3 context through SDL's offscreen driver";
        Vessa::advertisement::AdvertLayer::install();
        Vessa::VESSAManager::init();
        engine_.scenes().loadScene("1");
        // One second of play, ten times the sandbox latency, so the ads requested at the start
        // have arrived when the test goes on.
        steps(60);
    }
    // A failed ASSERT leaves only this helper, not the test that called it.
    void steps(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(loop_->step(kDt));
    }
    // SDL_PushEvent returns 1 for a queued event, 0 for a filtered one and a negative number on
    // error, hence the comparison with 1. The event waits in the queue until the next step.
    void push(SDL_Event e) {
        e.common.timestamp = SDL_GetTicks();
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void pressF2() {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_F2;
        e.key.keysym.scancode = SDL_SCANCODE_F2;
        push(e);
        e.type = SDL_KEYUP;
        push(e);
        steps(2);
    }
    /// A left click in the middle of the inspector's button `id`, a step at a time. The
    /// button is placed in the play field, which a wide window shows between bars.
    void click(const std::string& id) {
        const auto r = loop_->inspector().buttonRect(id);
        ASSERT_TRUE(r) << id;
        const eng::Viewport field = loop_->window().viewport();
        // The viewport's y counts from the bottom of the drawable, mouse positions from the top. A
        // field 700 high at y 20 in a drawable 720 high has its top at 720 - 20 - 700 = 0.
        const int top = loop_->window().drawableHeight() - field.y - field.h;
        const int x = field.x + int(r->x + r->w / 2), y = top + int(r->y + r->h / 2);
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        push(e);
        // The move gets a step of its own, so the pointer is already over the button when the
        // press comes.
        steps(1);
        e = SDL_Event{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = SDL_PRESSED;
        e.button.x = x;
        e.button.y = y;
        push(e);
        steps(1);
        // The event is reused, so the release keeps the button and position of the press.
        e.type = SDL_MOUSEBUTTONUP;
        e.button.state = SDL_RELEASED;
        push(e);
        steps(2);
    }
    test::Frame frame() {
        test::Frame f;
        // EXPECT and not ASSERT: a fatal assertion can't be used in a function that returns a
        // value.
        EXPECT_TRUE(loop_->readPixels(f.rgba, f.width, f.height));
        return f;
    }
    // The unit belongs to the ad manager's state, so use the reference only before TearDown resets
    // it.
    ad::AdvertBaseController& unit(const char* placement, int index) {
        return *ad::AdvertManager::Instance()->getPlacement(std::string(placement))->controllers().at(index);
    }

    fs::path dir_;
    eng::Engine engine_;
    // Declared after engine_, so it is destroyed first; the loop was opened on that engine.
    std::unique_ptr<app::WindowLoop> loop_;
};

/// Pixels that differ between two frames of the same size.
int changedPixels(const test::Frame& a, const test::Frame& b) {
    int n = 0;
    // Steps over four bytes a pixel and compares red, green and blue but not alpha. Bounding by
    // both sizes keeps the reads inside the shorter frame.
    for (std::size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4)
        n += a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] || a.rgba[i + 2] != b.rgba[i + 2];
    return n;
}

TEST_F(AdInspectorTest, OutsideDebugModeF2DoesNothing) {
    startLevel(false);
    const double time = engine_.time();
    pressF2();
    EXPECT_FALSE(loop_->inspector().isOpen());
    EXPECT_GT(engine_.time(), time) << "the game goes on";
    EXPECT_FALSE(loop_->inspector().buttonRect("Load levelend_it 0")) << "nothing drawn";
}

TEST_F(AdInspectorTest, F2OpensItOverThePausedGameAndItsButtonsLoadAndShowAUnit) {
    startLevel(true);
    const test::Frame game = frame();
    pressF2();
    ASSERT_TRUE(loop_->inspector().isOpen());
    const test::Frame shown = frame();
    ASSERT_TRUE(eng::savePng(TIMBERLINE_BINARY_DIR "/ad_inspector.png", shown.rgba, shown.width, shown.height));
    // At 540 by 960 a frame has 518,400 pixels, so more than 259,200 of them must change.
    EXPECT_GT(changedPixels(game, shown), shown.width * shown.height / 2) << "a panel over the whole field";
    const double paused = engine_.time();
    steps(30);
    // Exact equality holds for the doubles because a paused step must add nothing at all.
    EXPECT_EQ(engine_.time(), paused) << "game time stands still under the inspector";

    // Load asks the network again for a unit that has an ad already.
    ad::AdvertBaseController& video = unit("pastlevel_rv", 0);
    // One request and one fill from the start of the level are the baseline for the counts of two
    // below.
    ASSERT_EQ(video.stats().requests, 1);
    ASSERT_EQ(video.stats().fills, 1);
    click("Load pastlevel_rv 0");
    // The request counts at once; its fill is checked only after the latency has passed.
    EXPECT_EQ(video.stats().requests, 2);
    steps(12);  // 0.1 s of latency, on the ads' unpaused clock
    EXPECT_EQ(video.stats().fills, 2);

    // Show puts the level-end interstitial's first unit on screen, still paused.
    ad::AdvertBaseController& interstitial = unit("levelend_it", 0);
    // The unit must hold an ad before Show is clicked, or a missing show would say nothing about
    // the button.
    ASSERT_EQ(interstitial.state(), ad::AdvertBaseController::STATE_LOADED);
    click("Show levelend_it 0");
    steps(12);
    EXPECT_EQ(interstitial.stats().shows, 1);
    ASSERT_TRUE(sb::SandboxScreen::current());
    EXPECT_EQ(sb::SandboxScreen::current()->unitId, interstitial.ID());
    EXPECT_EQ(engine_.time(), paused);

    pressF2();
    EXPECT_FALSE(loop_->inspector().isOpen());
    EXPECT_EQ(engine_.timeScale, 0.0f) << "the interstitial it showed still holds the game";
}

TEST_F(AdInspectorTest, InAWideWindowItFillsThePlayFieldAndItsButtonsAnswerThere) {
    startLevel(true, 1280, 720);
    pressF2();
    ASSERT_TRUE(loop_->inspector().isOpen());
    const auto r = loop_->inspector().buttonRect("Load pastlevel_rv 0");
    ASSERT_TRUE(r);
    // The rectangle is relative to the field, and click adds field.x itself. Measured from the
    // window's edge, it would include the left bar.
    EXPECT_LT(r->x, 60) << "laid out in the field, not the window";
    ad::AdvertBaseController& video = unit("pastlevel_rv", 0);
    const int before = video.stats().requests;
    click("Load pastlevel_rv 0");
    EXPECT_EQ(video.stats().requests, before + 1);
}

TEST_F(AdInspectorTest, ClosingItLetsTheGameGoOnAndTheFrameShowsTheGameAgain) {
    startLevel(true);
    pressF2();
    ASSERT_TRUE(loop_->inspector().isOpen());
    // Taken while the panel is up, to be compared with a frame of the running game at the end.
    const test::Frame open = frame();
    pressF2();
    ASSERT_FALSE(loop_->inspector().isOpen());
    const double time = engine_.time();
    steps(10);
    EXPECT_GT(engine_.time(), time);
    EXPECT_EQ(engine_.timeScale, 1.0f);
    EXPECT_GT(changedPixels(open, frame()), open.width * open.height / 2) << "the panel is gone";
}

}  // namespace
