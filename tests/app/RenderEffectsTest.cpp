// The particle effects: each draws where it was spawned and removes itself afterwards.
// Rendered offscreen through a real GL ES 3 context (no context fails the test).
#include <gtest/gtest.h>
#include <cstdlib>
#include "PixelProbe.h"
#include "app/WindowLoop.h"
#include "content/art/Effects.h"
#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/platform/Image.h"
#include "engine/render/Particles.h"
#include "engine/render/Renderer.h"
#include "support/OffscreenLoop.h"

namespace {

// Compares a frame of an empty scene with one taken shortly after six effects are spawned, and
// looks for changed pixels around each spawn point. The same scene then runs on until the effects'
// time is over, and its object count must be back at the baseline. Both references therefore have
// to be taken before the first spawn.
TEST(RenderEffectsTest, EffectsDrawWhereSpawnedAndRemoveThemselves) {
    // Set before the loop is opened, because SDL reads the driver's name when its video part
    // starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    eng::Engine engine;
    auto loop = test::openOffscreenLoop(engine);
    ASSERT_TRUE(loop) << "no GL ES 3 context through SDL's offscreen driver";
    eng::Scene& scene = engine.scenes().createEmptyScene("Effects");
    auto& cam = scene.createObject("Camera").addComponent<eng::Camera>();
    cam.orthographic = true;
    scene.setMainCamera(&cam);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(loop->step(1.0f / 60));
    test::Frame empty;
    ASSERT_TRUE(loop->readPixels(empty.rgba, empty.width, empty.height));
    const std::size_t baseline = scene.objectCount();

    // The positions form two columns and three rows, so that each effect is judged in its own part
    // of the screen.
    struct Spawn {
        const char* name;
        eng::TemplateRef effect;
        eng::Vec3 at;
    } spawns[] = {
        {"wood chips", art::woodChips(), {-1.5f, 3, 10}},   {"splinters", art::targetSplinters(), {1.5f, 3, 10}},
        {"wall sparks", art::wallSparks(), {-1.5f, 0, 10}}, {"bomb blast", art::bombBlast(), {1.5f, 0, 10}},
        {"boss burst", art::bossBurst(), {-1.5f, -3, 10}},  {"confetti", art::winConfetti(), {1.5f, -3.5f, 10}},
    };
    for (const Spawn& s : spawns) scene.instantiate(*s.effect, s.at, eng::Quat::identity());
    // Six frames are 0.1 s: the particles have appeared but are still near their origin.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(loop->step(1.0f / 60));
    test::Frame f;
    ASSERT_TRUE(loop->readPixels(f.rgba, f.width, f.height));
    ASSERT_TRUE(eng::savePng(TIMBERLINE_BINARY_DIR "/effects.png", f.rgba, f.width, f.height));
    for (const Spawn& s : spawns) {
        eng::Vec3 p = cam.worldToScreenPoint(s.at);
        int changed = 0;
        for (int y = int(p.y) - 60; y < int(p.y) + 60; ++y)
            for (int x = int(p.x) - 60; x < int(p.x) + 60; ++x) {
                test::Rgb a = empty.at(x, y), b = f.at(x, y);
                // A pixel counts when its three channel differences add up to more than 40, which
                // passes over slight shifts. More than 150 of the window's 120 x 120 = 14400
                // pixels, about 1%, must change.
                if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 40) ++changed;
            }
        EXPECT_GT(changed, 150) << s.name;
    }
    // The longest effect lasts 4.5 seconds (DestroySelf); afterwards none is left.
    for (int i = 0; i < 60 * 5; ++i) ASSERT_TRUE(loop->step(1.0f / 60));
    // By now 6 + 300 frames, 5.1 s of game time, have passed since the spawn.
    EXPECT_EQ(scene.objectCount(), baseline);
}

}  // namespace
