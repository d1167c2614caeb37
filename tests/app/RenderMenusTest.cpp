// The level selection, all widgets, drawn by the UI renderer offscreen: not blank.
#include <SDL.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>
#include "PixelProbe.h"
#include "app/WindowLoop.h"
#include "content/Scenes.h"
#include "engine/core/Engine.h"
#include "engine/platform/Image.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UILayout.h"
#include "support/OffscreenLoop.h"

namespace {

// Steps the window loop on SDL's offscreen driver and reads the picture back, so the checks rest
// on pixels and draw-call counts more than on scene state. The tests set the video driver and the
// assets folder, share an in-memory store and install the scenes before they open the loop and
// load a scene by name. One test counts colours, one counts draw calls on a screen that has
// stopped changing, and one looks for a single colour in a rectangle.
TEST(RenderMenusTest, LevelSelectionDrawsItsButtons) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    eng::Paths::setAssetsDir(std::string(TIMBERLINE_SOURCE_DIR) + "/assets");
    eng::Preferences::setShared(std::make_unique<eng::Preferences>(":memory:"));
    eng::Engine engine;
    content::installScenes(engine);
    eng::installTapRouting(engine);
    auto loop = test::openOffscreenLoop(engine);
    ASSERT_TRUE(loop) << "no GL ES 3 context through SDL's offscreen driver";
    engine.scenes().loadScene("LevelSelection");
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(loop->step(1.0f / 60));
    test::Frame f;
    ASSERT_TRUE(loop->readPixels(f.rgba, f.width, f.height));
    ASSERT_TRUE(eng::savePng(TIMBERLINE_BINARY_DIR "/level_selection.png", f.rgba, f.width, f.height));
    EXPECT_GT(f.distinctColours(0, 0, f.width, f.height), 100);
}

TEST(RenderMenusTest, AStillScreenIsDrawnAgainWhenTheWindowWasUncovered) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    eng::Paths::setAssetsDir(std::string(TIMBERLINE_SOURCE_DIR) + "/assets");
    eng::Preferences::setShared(std::make_unique<eng::Preferences>(":memory:"));
    eng::Engine engine;
    content::installScenes(engine);
    eng::installTapRouting(engine);
    auto loop = test::openOffscreenLoop(engine);
    ASSERT_TRUE(loop);
    engine.scenes().loadScene("LevelSelection");
    // Steps one frame and tells whether it issued draw calls. EXPECT_TRUE is used because a
    // failing ASSERT returns nothing, which a lambda returning bool does not allow.
    auto drawn = [&] {
        EXPECT_TRUE(loop->step(1.0f / 60));
        return loop->renderer().stats().drawCalls > 0;
    };
    // Half a second for the scene to load and settle; frames drawn on the way do not matter, so
    // the results are dropped.
    for (int i = 0; i < 30; ++i) drawn();
    ASSERT_FALSE(drawn()) << "the still level selection is not drawn again";
    // Another window went over it and away (or it was restored): what it showed is gone.
    for (Uint8 event : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_SHOWN}) {
        SCOPED_TRACE(int(event));
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
        // SDL_PushEvent returns 1 when the event is queued and 0 when a filter drops it, in which
        // case the next step would have nothing to react to.
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        EXPECT_TRUE(drawn());
        // One event buys one redraw. This step also leaves the screen still again for the next
        // event of the loop.
        EXPECT_FALSE(drawn());
    }
}

TEST(RenderMenusTest, MainMenuIsDrawnOnItsOnlyFrameWithItsTitleAndNoSceneBeforeItsStart) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    eng::Paths::setAssetsDir(std::string(TIMBERLINE_SOURCE_DIR) + "/assets");
    eng::Preferences::setShared(std::make_unique<eng::Preferences>(":memory:"));
    eng::Engine engine;
    content::installScenes(engine);
    auto loop = test::openOffscreenLoop(engine);
    ASSERT_TRUE(loop);
    engine.scenes().loadScene("MainMenu");
    ASSERT_TRUE(loop->step(1.0f / 60));  // builds the menu: not drawn before its start
    ASSERT_TRUE(loop->step(1.0f / 60));  // its start requests level 1, which replaces it
    ASSERT_EQ(engine.scene()->name(), "1");
    // The level has replaced the menu but has not started, so the pixels read below are still the
    // menu's.
    EXPECT_FALSE(engine.scene()->hasStarted());
    test::Frame f;
    ASSERT_TRUE(loop->readPixels(f.rgba, f.width, f.height));
    // The menu's last frame is what shows: the golden title on its sign.
    auto gold = [](test::Rgb c) { return c.r > 200 && c.g > 150 && c.b < 110; };
    // The region holds 340 * 60 = 20,400 pixels, so about a tenth must be gold. A colour such as
    // (230, 180, 60) counts; white fails on its blue.
    EXPECT_GT(f.count(100, 760, 340, 60, gold), 2000);
}

}  // namespace
