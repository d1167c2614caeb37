// The window build renders the art showcase offscreen: a real GL ES context through EGL
// (CI has Mesa and no display), checked by pixel regions.
#include <gtest/gtest.h>
#include <cstdlib>
#include "PixelProbe.h"
#include "app/WindowLoop.h"
#include "content/art/Showcase.h"
#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/platform/Image.h"
#include "engine/render/Renderer.h"
#include "support/OffscreenLoop.h"

namespace {

TEST(RenderShowcaseTest, TargetPixelsAreWhereTheCameraProjectsThem) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    eng::Engine engine;
    auto loop = test::openOffscreenLoop(engine);
    ASSERT_TRUE(loop) << "no GL ES 3 context through SDL's offscreen driver";
    eng::Scene& scene = engine.scenes().createEmptyScene("Showcase");
    art::buildShowcase(scene);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(loop->step(1.0f / 60.0f));

    test::Frame f;
    ASSERT_TRUE(loop->readPixels(f.rgba, f.width, f.height));
    ASSERT_TRUE(eng::savePng(TIMBERLINE_BINARY_DIR "/showcase.png", f.rgba, f.width, f.height));

    // The painted bullseye is red exactly where the camera says the target's centre is.
    eng::Vec3 centre = scene.mainCamera()->worldToScreenPoint({0, 1.2f, 12 - 0.21f});
    auto c = f.at(int(centre.x), int(centre.y));
    EXPECT_GT(c.r, 120);
    EXPECT_LT(c.g, 90);
    EXPECT_GT(f.distinctColours(0, 0, f.width, f.height), 500);
}

}  // namespace
