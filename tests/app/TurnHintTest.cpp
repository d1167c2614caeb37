// A landscape window too narrow to play (a phone turned sideways) is covered by the hint to
// turn it upright, in the player's language; the level pauses and taps throw nothing; a
// window wide enough, or upright, shows no hint.
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>
#include "PixelProbe.h"
#include "app/TurnHint.h"
#include "app/WindowLoop.h"
#include "content/Scenes.h"
#include "engine/core/Engine.h"
#include "engine/platform/Image.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/Widgets.h"
#include "screens/ButtonCanvas.h"
#include "screens/PausePanel.h"
#include "service/VESSALocalization.h"
#include "support/OffscreenLoop.h"

namespace {

TEST(TurnHintTest, ALandscapeFieldNarrowerThanPlayableIsTooNarrow) {
    struct Case {
        int w, h;
        bool tooNarrow;
    } cases[] = {
        {844, 390, true},    // a phone on its side: a 219-point field
        {640, 360, true},    // a small phone on its side
        {800, 480, true},    // a short desktop window: 270 points
        {1280, 720, false},  // a desktop window: 405 points
        {960, 540, false},   // 304 points: just playable
        {390, 844, false},   // upright
        {600, 600, false},   // square
    };
    for (const Case& c : cases) EXPECT_EQ(app::fieldTooNarrow(c.w, c.h), c.tooNarrow) << c.w << "x" << c.h;
}

class TurnHintWindowTest : public ::testing::Test {
protected:
    void open(int w, int h) {
        eng::Paths::setAssetsDir(std::string(TIMBERLINE_SOURCE_DIR) + "/assets");
        eng::Preferences::setShared(std::make_unique<eng::Preferences>(":memory:"));
        engine = std::make_unique<eng::Engine>();
        content::installScenes(*engine);
        eng::installTapRouting(*engine);
        loop = test::openOffscreenLoop(*engine, w, h);
        ASSERT_TRUE(loop) << "no GL ES 3 context through SDL's offscreen driver";
        engine->scenes().loadScene("1");
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(loop->step(1.0f / 60));
    }
    void TearDown() override {
        loop.reset();
        engine.reset();
    }
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<app::WindowLoop> loop;
};

TEST_F(TurnHintWindowTest, APhoneOnItsSideIsToldToTurnAndTheLevelWaits) {
    open(844, 390);
    ASSERT_TRUE(loop->turnHint().shown());
    // No touch screen here: the desktop's words.
    EXPECT_EQ(loop->turnHint().textId(), "tallerwindow");
    eng::GameObject* hint = engine->scene()->find("TurnHint");
    ASSERT_TRUE(hint && hint->activeInHierarchy());
    auto* text = hint->transform().find("Text")->gameObject().getComponent<eng::TextWidget>();
    EXPECT_EQ(text->text, Vessa::VESSALocalization::getString("tallerwindow"));
    EXPECT_NE(text->text, "tallerwindow") << "the string table has it";
    auto* canvas = engine->scene()->findWithTag("ButtonCanvas");
    ASSERT_TRUE(canvas);
    EXPECT_TRUE(canvas->getComponent<PausePanel>()->paused()) << "the level paused";

    // A tap in the field throws nothing.
    const int axes = canvas->getComponent<ButtonCanvas>()->axes;
    const eng::Vec2 middle{float(engine->settings().screenWidth) / 2, float(engine->settings().screenHeight) / 2};
    engine->input().injectPointerDown(middle);
    ASSERT_TRUE(loop->step(1.0f / 60));
    engine->input().injectPointerUp(middle);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(loop->step(1.0f / 60));
    EXPECT_EQ(canvas->getComponent<ButtonCanvas>()->axes, axes);

    // Drawn: the field is dark but for the phone's light outline and the words.
    test::Frame f;
    ASSERT_TRUE(loop->readPixels(f.rgba, f.width, f.height));
    ASSERT_TRUE(eng::savePng(TIMBERLINE_BINARY_DIR "/turn_hint.png", f.rgba, f.width, f.height));
    const int dark = f.count(0, 0, f.width, f.height, [](test::Rgb c) { return c.r + c.g + c.b < 150; });
    EXPECT_GT(dark, f.width * f.height * 6 / 10);
    const eng::ScreenRect r = eng::layoutRect(*text, {float(f.width), float(f.height)});
    EXPECT_GT(f.count(int(r.x), int(r.y), int(r.w), int(r.h), [](test::Rgb c) { return c.r > 200 && c.g > 180; }), 40);

    // The hint stays over the next scene too.
    engine->scenes().loadScene("2");
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(loop->step(1.0f / 60));
    ASSERT_TRUE(engine->scene()->find("TurnHint"));
    EXPECT_TRUE(engine->scene()->find("TurnHint")->activeInHierarchy());
}

TEST_F(TurnHintWindowTest, AWideEnoughWindowHasNoHint) {
    for (auto [w, h] : {std::pair{1280, 720}, {390, 844}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        open(w, h);
        EXPECT_FALSE(loop->turnHint().shown());
        EXPECT_FALSE(engine->scene()->find("TurnHint"));
        auto* canvas = engine->scene()->findWithTag("ButtonCanvas");
        ASSERT_TRUE(canvas);
        EXPECT_FALSE(canvas->getComponent<PausePanel>()->paused());
        TearDown();
    }
}

}  // namespace
