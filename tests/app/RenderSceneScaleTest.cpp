// The 3D scene drawn at a share of the frame's resolution and stretched over it: the frame
// keeps its size, the scene lands where the camera puts it, and the HUD's text is drawn at
// the frame's full resolution (the same pixels as an unscaled frame's).
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>
#include "PixelProbe.h"
#include "app/WindowLoop.h"
#include "content/Scenes.h"
#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/platform/Image.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/Widgets.h"
#include "support/OffscreenLoop.h"

namespace {

TEST(RenderSceneScaleTest, AHalfSizeSceneUnderAFullSizeHud) {
    eng::Paths::setAssetsDir(std::string(TIMBERLINE_SOURCE_DIR) + "/assets");
    eng::Preferences::setShared(std::make_unique<eng::Preferences>(":memory:"));
    eng::Engine engine;
    content::installScenes(engine);
    auto loop = test::openOffscreenLoop(engine, 540, 960);
    ASSERT_TRUE(loop) << "no GL ES 3 context through SDL's offscreen driver";
    engine.scenes().loadScene("1");
    eng::Renderer& renderer = loop->renderer();
    auto frameAt = [&](float scale, const char* png) {
        // Drawn by hand: the window loop sets the scale of its own each frame.
        renderer.setSceneScale(scale);
        renderer.invalidate();
        EXPECT_TRUE(renderer.render(engine.scene(), 540, 960));
        test::Frame f;
        EXPECT_TRUE(renderer.readPixels(f.rgba, f.width, f.height));
        EXPECT_TRUE(eng::savePng(std::string(TIMBERLINE_BINARY_DIR) + "/" + png, f.rgba, f.width, f.height));
        return f;
    };
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(loop->step(1.0f / 60));
    const test::Frame full = frameAt(1, "scene_scale_full.png");
    int sw = 0, sh = 0;
    renderer.sceneSize(sw, sh);
    EXPECT_EQ(sw, 540);
    const test::Frame half = frameAt(0.5f, "scene_scale_half.png");
    renderer.sceneSize(sw, sh);
    EXPECT_EQ(sw, 270);
    EXPECT_EQ(sh, 480);
    ASSERT_EQ(half.width, 540);
    ASSERT_EQ(half.height, 960);
    EXPECT_FLOAT_EQ(renderer.sceneScale(), 0.5f);

    // The bullseye where the camera puts it.
    eng::GameObject* target = engine.scene()->findWithTag("TargetParent");
    ASSERT_TRUE(target);
    eng::Vec3 p = engine.scene()->mainCamera()->worldToScreenPoint(target->transform().find("Group")->position());
    auto red = [](test::Rgb c) { return c.r > 150 && c.g < 80 && c.b < 80; };
    EXPECT_GT(half.count(int(p.x) - 5, int(p.y) - 5, 10, 10, red), 60);
    // The level label's text: the same pixels at both scene sizes, bar the sky's blur behind.
    eng::GameObject* canvas = engine.scene()->findWithTag("ButtonCanvas");
    ASSERT_TRUE(canvas);
    auto* label = canvas->transform().find("LevelNumber")->gameObject().getComponent<eng::TextWidget>();
    const eng::ScreenRect r = eng::layoutRect(*label, {540, 960});
    int differ = 0, text = 0;
    for (int y = int(r.y); y < int(r.y + r.h); ++y)
        for (int x = int(r.x); x < int(r.x + r.w); ++x) {
            test::Rgb a = full.at(x, y), b = half.at(x, y);
            if (a.r > 200 && a.g > 160) ++text;
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 48) ++differ;
        }
    EXPECT_GT(text, 100);
    EXPECT_LT(differ, text / 20) << "the text was drawn at the scene's resolution";
    // Whereas the scene itself is softer: the target's rings lose detail.
    int fullEdges = 0, halfEdges = 0;
    for (int x = int(p.x) - 60; x < int(p.x) + 60; ++x) {
        auto step = [&](const test::Frame& f) {
            test::Rgb a = f.at(x, int(p.y)), b = f.at(x + 1, int(p.y));
            return std::abs(a.r - b.r) + std::abs(a.g - b.g) > 120;
        };
        fullEdges += step(full);
        halfEdges += step(half);
    }
    EXPECT_LT(halfEdges, fullEdges) << "the 3D scene was not drawn smaller";
}

}  // namespace
