// Tall phones (9:16 to 9:21) and any desktop window shape: the scene reaches every edge of
// the window (sky above and ground below the portrait field, the menus' plank wall), the
// HUD sits in the corners of the whole window, and taps there and in the field land.
// Drawn offscreen through EGL; no context is a failure, not a skip.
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
#include "engine/ui/UILayout.h"
#include "engine/ui/Widgets.h"
#include "screens/PausePanel.h"
#include "support/OffscreenLoop.h"

namespace {

struct Size {
    const char* name;
    int width, height;
};
// 9:20 (the shape the bars were worst on), a 390x844 phone, 9:21, and the layout itself.
const Size kTall[] = {{"9:20", 432, 960}, {"390x844", 390, 844}, {"9:21", 360, 840}, {"9:16", 540, 960}};

class RenderFillTest : public ::testing::TestWithParam<Size> {
protected:
    void SetUp() override {
        eng::Paths::setAssetsDir(std::string(TIMBERLINE_SOURCE_DIR) + "/assets");
        eng::Preferences::setShared(std::make_unique<eng::Preferences>(":memory:"));
        engine = std::make_unique<eng::Engine>();
        content::installScenes(*engine);
        eng::installTapRouting(*engine);
        loop = test::openOffscreenLoop(*engine, GetParam().width, GetParam().height);
        ASSERT_TRUE(loop) << "no GL ES 3 context through SDL's offscreen driver";
    }
    void TearDown() override {
        loop.reset();
        engine.reset();
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(loop->step(1.0f / 60.0f));
    }
    test::Frame grab(const std::string& name) {
        test::Frame f;
        EXPECT_TRUE(loop->readPixels(f.rgba, f.width, f.height));
        EXPECT_TRUE(
            eng::savePng(std::string(TIMBERLINE_BINARY_DIR) + "/fill_" + name + ".png", f.rgba, f.width, f.height));
        return f;
    }
    eng::Vec2 screen() const { return {float(engine->settings().screenWidth), float(engine->settings().screenHeight)}; }
    eng::ScreenRect buttonRect(const char* name) {
        eng::GameObject* o = engine->scene()->find(name);
        auto* b = o ? o->getComponent<eng::Button>() : nullptr;
        EXPECT_TRUE(b) << name;
        return b ? eng::layoutRect(*b, screen()) : eng::ScreenRect{};
    }
    void tap(eng::Vec2 p) {
        engine->input().injectPointerDown(p);
        steps(1);
        engine->input().injectPointerUp(p);
        steps(1);
    }
    static bool black(test::Rgb c) { return c.r + c.g + c.b < 60; }

    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<app::WindowLoop> loop;
};

TEST_P(RenderFillTest, TheLevelFillsTheWindowWithSkyAboveAndGroundBelow) {
    const Size s = GetParam();
    engine->scenes().loadScene("1");
    steps(20);
    ASSERT_EQ(screen().x, float(s.width)) << "the game's screen is the whole window";
    ASSERT_EQ(screen().y, float(s.height));
    test::Frame f = grab(std::string("level1_") + s.name);
    // The top and bottom rows are the scene, not bars: no black in them (the HUD's outlined
    // texts stay below the top three rows), sky blue on top and fir green at the bottom.
    for (int y : {0, 1, 2, s.height - 3, s.height - 2, s.height - 1}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(f.count(0, y, s.width, 1, black), 0);
    }
    test::Rgb top = f.at(s.width / 3, s.height - 1), bottom = f.at(s.width / 2, 0);
    EXPECT_GT(top.b, top.r + 40) << "sky at the top";
    EXPECT_GT(bottom.g, bottom.r) << "ground at the bottom";
    EXPECT_GT(bottom.g, bottom.b) << "ground at the bottom";
    // The field keeps the layout's width: the target stands at the same share of it.
    eng::GameObject* target = engine->scene()->findWithTag("TargetParent");
    ASSERT_TRUE(target);
    eng::Vec3 p = engine->scene()->mainCamera()->worldToScreenPoint(target->transform().find("Group")->position());
    EXPECT_NEAR(p.x / float(s.width), 0.5f, 0.01f);
    const float fieldH = float(s.width) * 960.0f / 540.0f;
    EXPECT_NEAR((p.y - (float(s.height) - fieldH) / 2) / fieldH, 432.0f / 960.0f, 0.01f) << "as at 540x960";
    int red =
        f.count(int(p.x) - 5, int(p.y) - 5, 10, 10, [](test::Rgb c) { return c.r > 150 && c.g < 80 && c.b < 80; });
    EXPECT_GT(red, 60) << "the bullseye is drawn where the camera puts it";

    // The pause button in the window's top-left corner (above the field on a tall screen) works.
    eng::ScreenRect pause = buttonRect("PauseButton");
    EXPECT_LT(screen().y - (pause.y + pause.h), 0.04f * screen().x) << "anchored to the window's top edge";
    EXPECT_LT(pause.x, 0.04f * screen().x);
    tap(pause.center());
    auto* panel = engine->scene()->findWithTag("ButtonCanvas")->getComponent<PausePanel>();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->paused()) << "a tap on the pause button paused the level";
    tap(buttonRect("Resume").center());
    EXPECT_FALSE(panel->paused());

    // A tap on the target throws an axe that shatters it.
    steps(30);
    tap({p.x, p.y});
    for (int i = 0; i < 120 && engine->scene()->findWithTag("TargetParent"); ++i) steps(1);
    EXPECT_FALSE(engine->scene()->findWithTag("TargetParent")) << "the axe hit the target";
}

TEST_P(RenderFillTest, TheMenusWallReachesEveryEdgeAndTheBottomButtonsWork) {
    const Size s = GetParam();
    engine->scenes().loadScene("LevelSelection");
    steps(5);
    test::Frame f = grab(std::string("levels_") + s.name);
    // The plank wall's grain at the top and bottom edges, not a flat band.
    EXPECT_GT(f.distinctColours(0, s.height - 20, s.width, 20), 12) << "top edge";
    EXPECT_GT(f.distinctColours(0, 0, s.width, 12), 12) << "bottom edge";
    EXPECT_EQ(f.count(0, s.height - 1, s.width, 1, black), 0);
    EXPECT_EQ(f.count(0, 0, s.width, 1, black), 0);
    // About sits in the window's bottom-right corner and opens its panel.
    eng::ScreenRect about = buttonRect("About");
    EXPECT_LT(about.y, 0.1f * screen().x) << "anchored to the window's bottom edge";
    tap(about.center());
    steps(2);
    eng::GameObject* panel = engine->scene()->find("AboutPanel");
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->activeInHierarchy()) << "the about panel opened";
}

INSTANTIATE_TEST_SUITE_P(Shapes, RenderFillTest, ::testing::ValuesIn(kTall), [](const auto& info) {
    std::string n = info.param.name;
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});

}  // namespace
