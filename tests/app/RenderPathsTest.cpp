// The renderer's cheaper ways to the same frame draw the same pixels, on the busy levels: a
// frame drawn straight into the window equals one drawn into a buffer of its own and copied
// there (bar a rounding step at a few pixels), with the 3D scene at full and at half
// resolution, filling the window or beside bars; meshes and widgets drawn together equal
// them drawn one by one.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include "PixelProbe.h"
#include "app/WindowLoop.h"
#include "content/Scenes.h"
#include "engine/anim/CameraShaker.h"
#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Renderer.h"
#include "support/OffscreenLoop.h"

namespace {

struct Drawn {
    test::Frame frame;
    int drawCalls = 0;
};

Drawn draw(eng::Renderer& r, const eng::Scene* scene, float scale, int w, int h, int x, int y) {
    r.setSceneScale(scale);
    r.invalidate();
    Drawn d;
    EXPECT_TRUE(r.render(scene, w, h, x, y));
    d.drawCalls = r.stats().drawCalls;
    EXPECT_TRUE(r.readPixels(d.frame.rgba, d.frame.width, d.frame.height));
    return d;
}

struct Difference {
    int pixels = 0;  ///< whose largest channel difference is over the threshold
    int most = 0;    ///< the largest difference of a channel
};

Difference compare(const test::Frame& a, const test::Frame& b, int over = 0) {
    Difference d;
    if (a.width != b.width || a.height != b.height) return {a.width * a.height, 255};
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
        int m = 0;
        for (std::size_t c = 0; c < 3; ++c) m = std::max(m, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
        d.pixels += m > over ? 1 : 0;
        d.most = std::max(d.most, m);
    }
    return d;
}

// The level a little after its start, played in a window loop; the renderers compared draw
// its scene into the loop's window.
class RenderPathsTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        eng::Paths::setAssetsDir(std::string(TIMBERLINE_SOURCE_DIR) + "/assets");
        eng::Preferences::setShared(std::make_unique<eng::Preferences>(":memory:"));
        content::installScenes(engine);
        loop = test::openOffscreenLoop(engine, 540, 960);
        ASSERT_TRUE(loop) << "no GL ES 3 context through SDL's offscreen driver";
        engine.scenes().loadScene(GetParam());
        for (int i = 0; i < 40; ++i) ASSERT_TRUE(loop->step(1.0f / 60));
    }
    eng::Engine engine;
    std::unique_ptr<app::WindowLoop> loop;
};

TEST_P(RenderPathsTest, AFrameDrawnIntoTheWindowEqualsTheCopiedOne) {
    eng::RenderSettings copied, direct;
    copied.msaaSamples = direct.msaaSamples = 0;
    direct.frameInWindow = true;
    auto viaCopy = eng::Renderer::create(copied);
    auto inWindow = eng::Renderer::create(direct);
    ASSERT_TRUE(viaCopy && inWindow);
    struct Case {
        float scale;
        int w, h, x, y;
    };
    for (const Case c : {Case{1, 540, 960, 0, 0}, Case{0.5f, 540, 960, 0, 0}, Case{1, 500, 900, 20, 30},
                         Case{0.5f, 500, 900, 20, 30}}) {
        SCOPED_TRACE("scene scale " + std::to_string(c.scale) + ", frame at " + std::to_string(c.x));
        const Drawn a = draw(*viaCopy, engine.scene(), c.scale, c.w, c.h, c.x, c.y);
        const Drawn b = draw(*inWindow, engine.scene(), c.scale, c.w, c.h, c.x, c.y);
        EXPECT_EQ(b.frame.width, c.w);
        // The window's buffer may round a blend a step apart from a texture's (Mesa's does, at
        // a few dozen pixels); nothing else may differ.
        const Difference d = compare(a.frame, b.frame);
        EXPECT_LE(d.most, 2);
        EXPECT_LT(d.pixels, c.w * c.h / 2000);
        EXPECT_EQ(b.drawCalls, a.drawCalls - 1) << "the copy to the window is the draw saved";
        // Not a blank frame both ways: the level's sky, meshes and HUD are there.
        EXPECT_GT(a.frame.distinctColours(0, 0, c.w, c.h), 100);
    }
}

TEST_P(RenderPathsTest, MeshesAndWidgetsDrawnTogetherEqualThemDrawnOneByOne) {
    eng::RenderSettings one, together;
    one.msaaSamples = together.msaaSamples = 0;
    one.batchDraws = false;
    auto byObject = eng::Renderer::create(one);
    auto batched = eng::Renderer::create(together);
    ASSERT_TRUE(byObject && batched);
    const Drawn a = draw(*byObject, engine.scene(), 1, 540, 960, 0, 0);
    const Drawn b = draw(*batched, engine.scene(), 1, 540, 960, 0, 0);
    EXPECT_EQ(compare(a.frame, b.frame).pixels, 0);
    // Level 1 draws its six target pieces at once and its HUD's runs of one picture (or
    // none); level 100 its bombs, the boss and its row of fourteen axes too.
    EXPECT_LE(b.drawCalls, a.drawCalls - 8) << "no draws saved";
}

// The shake moves the camera and, by as much, the backdrop; the stretch of a smaller scene
// over the frame moves nothing again.
TEST_P(RenderPathsTest, AShakenSceneStretchedOverTheFrameStandsWhereTheFullOneDoes) {
    eng::RenderSettings settings;
    settings.msaaSamples = 0;
    auto renderer = eng::Renderer::create(settings);
    ASSERT_TRUE(renderer);
    // Pixels far apart between the scene at full and at half resolution: edges, and what moved.
    auto apart = [&] {
        const Drawn full = draw(*renderer, engine.scene(), 1, 540, 960, 0, 0);
        const Drawn half = draw(*renderer, engine.scene(), 0.5f, 540, 960, 0, 0);
        return compare(full.frame, half.frame, 60).pixels;
    };
    const int still = apart();
    eng::CameraShaker* shaker = eng::CameraShaker::instance(engine.scene());
    ASSERT_TRUE(shaker);
    shaker->shakeOnce(3, 7, 0, 0.8f);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(loop->step(1.0f / 60));
    const int shaken = apart();
    EXPECT_LT(shaken, still * 3 / 2 + 500) << "still " << still;
}

INSTANTIATE_TEST_SUITE_P(Levels, RenderPathsTest, ::testing::Values("1", "50", "100"));

}  // namespace
