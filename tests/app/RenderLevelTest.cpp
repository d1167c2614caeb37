// The window build plays level 1 offscreen (EGL through SDL's offscreen driver; CI has Mesa
// and no display): the first frames and a frame just after a target hit are checked in
// regions the layout and the camera name. No context is a failure, not a skip.
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>
#include "PixelProbe.h"
#include "app/WindowLoop.h"
#include "content/Scenes.h"
#include "engine/anim/CameraShaker.h"
#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/platform/Image.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Preferences.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/Widgets.h"
#include "screens/ButtonCanvas.h"
#include "support/OffscreenLoop.h"

namespace {

// Plays real levels in an offscreen window and judges the frames by counting pixels of given
// colours inside regions. SetUp builds the engine, the window loop on top of it and level 1; each
// test then steps the loop, reads frames back and compares them with where the layout and the
// camera say things stand. The regions come from the same widgets and scene that are drawn, so a
// moved widget moves its check along. The driver variables must be set before the loop opens its
// window, and the loop must go before the engine it runs.
class RenderLevelTest : public ::testing::Test {
protected:
    // gtest skips the test body when an ASSERT fails here but still runs TearDown, where resetting
    // an empty loop does no harm.
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        eng::Paths::setAssetsDir(std::string(TIMBERLINE_SOURCE_DIR) + "/assets");
        // An in-memory store made anew for each test, so a score from one test cannot reach the
        // next.
        eng::Preferences::setShared(std::make_unique<eng::Preferences>(":memory:"));
        engine = std::make_unique<eng::Engine>();
        content::installScenes(*engine);
        eng::installTapRouting(*engine);
        loop = test::openOffscreenLoop(*engine);
        ASSERT_TRUE(loop) << "no GL ES 3 context through SDL's offscreen driver";
        engine->scenes().loadScene("1");
    }
    // The loop works on the engine by reference, so it is destroyed first.
    void TearDown() override {
        loop.reset();
        engine.reset();
    }

    void steps(int n) {
        // A failed ASSERT leaves only this helper, not the calling test. A step is a sixtieth of a
        // second, so steps(30) plays half a second.
        for (int i = 0; i < n; ++i) ASSERT_TRUE(loop->step(1.0f / 60.0f));
    }
    // Uses EXPECT because gtest's ASSERT needs a function returning void. The picture stays in the
    // build folder to be looked at when a check fails.
    test::Frame grab(const char* png) {
        test::Frame f;
        EXPECT_TRUE(loop->readPixels(f.rgba, f.width, f.height));
        EXPECT_TRUE(eng::savePng(std::string(TIMBERLINE_BINARY_DIR) + "/" + png, f.rgba, f.width, f.height));
        return f;
    }
    eng::Vec2 screen() const { return {float(engine->settings().screenWidth), float(engine->settings().screenHeight)}; }
    // The path starts at the canvas, with slashes between children. Each lookup tolerates a
    // missing step before it, so a wrong path fails the test and gives an empty rectangle instead
    // of a crash.
    eng::ScreenRect rectOf(const char* path) {
        eng::GameObject* canvas = engine->scene()->findWithTag("ButtonCanvas");
        EXPECT_TRUE(canvas);
        eng::Transform* t = canvas ? canvas->transform().find(path) : nullptr;
        EXPECT_TRUE(t) << path;
        auto* w = t ? t->gameObject().getComponent<eng::TextWidget>() : nullptr;
        EXPECT_TRUE(w) << path;
        return w ? eng::layoutRect(*w, screen()) : eng::ScreenRect{};
    }
    // Outlined text: light (cream, white or gold) fill and dark edge inside the widget's rect.
    static void expectText(const test::Frame& f, eng::ScreenRect r, const char* what) {
        int x = int(r.x), y = int(r.y), w = int(r.w), h = int(r.h);
        // Blue is left out of the test so that gold counts as well as white: both (255, 200, 60)
        // and (255, 255, 255) pass. The dark test below wants all three channels low, which keeps
        // a mid-blue sky out of it.
        int light = f.count(x, y, w, h, [](test::Rgb c) { return c.r > 200 && c.g > 160; });
        int dark = f.count(x, y, w, h, [](test::Rgb c) { return c.r < 90 && c.g < 70 && c.b < 50; });
        EXPECT_GT(light, 40) << what;
        EXPECT_GT(dark, 40) << what;
    }
    // Must be called while the target stands: once it is gone the tag lookup fails. Without a
    // Group child the world origin is returned.
    eng::Vec3 targetCentre() {
        eng::GameObject* t = engine->scene()->findWithTag("TargetParent");
        EXPECT_TRUE(t);
        eng::Transform* group = t ? t->transform().find("Group") : nullptr;
        return group ? group->position() : eng::Vec3{};
    }

    // Declared before the loop, so plain member destruction, which runs in reverse order, also
    // takes the loop first.
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<app::WindowLoop> loop;
};

TEST_F(RenderLevelTest, FirstFramesShowTheTargetAndTheHud) {
    steps(20);
    test::Frame f = grab("level1.png");
    EXPECT_GT(f.distinctColours(0, 0, f.width, f.height), 300) << "a blank or flat frame";

    // The bullseye is painted red at the target's centre, where the camera puts it.
    eng::Vec3 p = engine->scene()->mainCamera()->worldToScreenPoint(targetCentre());
    int red =
        f.count(int(p.x) - 6, int(p.y) - 6, 12, 12, [](test::Rgb c) { return c.r > 150 && c.g < 80 && c.b < 80; });
    // The square holds 12 x 12 = 144 pixels, so about 70 percent of it must be red. This leaves
    // room for blended edges but not for a centre that is off by much.
    EXPECT_GT(red, 100);
    // Sky above the target, no target colours there (beside the level's title banner).
    test::Rgb sky = f.at(20, int(p.y) + 160);
    // Rows count upwards from the bottom here, which is why adding 160 to the target's y goes
    // above it.
    EXPECT_GT(sky.b, sky.r);

    expectText(f, rectOf("InGame/GameTimer"), "timer");
    expectText(f, rectOf("Score"), "score");
    expectText(f, rectOf("LevelNumber"), "level label");
}

// A painted texture or picture is kept once: on the GPU after its upload, given back (read
// from the GPU, the same bytes) when the renderer lets it go.
TEST_F(RenderLevelTest, PaintedArtIsKeptOnlyOnTheGpuOnceUploadedAndGivenBackWhole) {
    // A few frames must be drawn first, as the pixels are given up only after an upload.
    steps(3);
    std::vector<eng::TextureRef> textures;
    std::vector<eng::PictureRef> pictures;
    // The references are copied into the vectors so that the art outlives the renderer below. Art
    // shared by several objects is listed more than once, which only repeats its check.
    engine->scene()->forEachObject([&](eng::GameObject& o) {
        if (auto* r = o.getComponent<eng::MeshRenderer>();
            r && r->material.mainTexture && r->material.mainTexture->painter)
            textures.push_back(r->material.mainTexture);
        if (auto* w = o.getComponent<eng::ImageWidget>();
            w && w->picture && w->picture->painter && o.activeInHierarchy())
            pictures.push_back(w->picture);
    });
    // Without these two checks the loops below would pass on empty lists.
    ASSERT_FALSE(textures.empty());
    ASSERT_FALSE(pictures.empty());
    for (const auto& t : textures) EXPECT_TRUE(t->rgba.empty()) << t->name << " kept beside its upload";
    for (const auto& p : pictures) EXPECT_TRUE(p->rgba.empty()) << p->name << " kept beside its upload";
    // Ends the renderer while the engine and the collected references live on. No step or grab may
    // follow in this test; the reset in TearDown then finds nothing to do.
    loop.reset();
    // The painter runs again and its bytes are compared with those given back, so a painter has to
    // produce the same bytes at every call.
    for (const auto& t : textures) EXPECT_EQ(t->rgba, t->painter()) << t->name;
    for (const auto& p : pictures) EXPECT_EQ(p->rgba, p->painter()) << p->name;
}

TEST_F(RenderLevelTest, FrameAfterATargetHitShowsTheBurstAndTheScore) {
    steps(10);
    test::Frame before = grab("level1_before_hit.png");
    // Worked out before the tap, since the target cannot be asked for its place after the hit.
    eng::Vec3 p = engine->scene()->mainCamera()->worldToScreenPoint(targetCentre());
    // Down and up arrive with no step between them, at the pixel where the target's centre is
    // drawn.
    engine->input().injectPointerDown({p.x, p.y});
    engine->input().injectPointerUp({p.x, p.y});
    int frames = 0;
    // The hit is recognised by the tagged target leaving the scene. The limit is 120 steps, two
    // seconds of play; running into it fails the check below.
    while (engine->scene()->findWithTag("TargetParent") && frames < 120) {
        steps(1);
        ++frames;
    }
    ASSERT_LT(frames, 120) << "the axe never hit the target";
    steps(4);
    test::Frame after = grab("level1_after_hit.png");

    // Splinters, the flash and the stuck axe change the picture around the target.
    int changed = 0;
    for (int y = int(p.y) - 80; y < int(p.y) + 80; ++y)
        for (int x = int(p.x) - 80; x < int(p.x) + 80; ++x) {
            test::Rgb a = before.at(x, y), b = after.at(x, y);
            // The three channel differences are added: 25 + 25 + 25 = 75 counts as changed, 20 +
            // 20 + 20 = 60 does not.
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60) ++changed;
        }
    // The region is 160 x 160 = 25600 pixels, so roughly 6 percent of it must differ.
    EXPECT_GT(changed, 1500);

    eng::GameObject* canvas = engine->scene()->findWithTag("ButtonCanvas");
    ASSERT_TRUE(canvas);
    auto* score = canvas->transform().find("Score")->gameObject().getComponent<eng::TextWidget>();
    // The value is checked on the widget, because the pixel check that follows only tells that
    // outlined text is drawn, not which.
    EXPECT_EQ(score->text, "10");
    expectText(after, rectOf("Score"), "score after the hit");
}

TEST_F(RenderLevelTest, AHitsShakeMovesTheWholePictureBackdropIncludedAndSettles) {
    steps(10);
    test::Frame rest = grab("level1_rest.png");
    // The target hit's shake, without the hit: only the camera moves.
    eng::CameraShaker* shaker = eng::CameraShaker::instance(engine->scene());
    ASSERT_TRUE(shaker);
    shaker->shakeOnce(3, 7, 0, 0.8f);
    steps(4);
    test::Frame shaken = grab("level1_shaken.png");
    // With the four steps before, the settled frame comes 64 steps after the shake began, a little
    // over a second.
    steps(60);
    test::Frame settled = grab("level1_settled.png");
    // The firs between the play field and the hint: nothing but the backdrop stands there.
    auto changedPixels = [](const test::Frame& a, const test::Frame& b) {
        // The band is 75 rows high and as wide as the frame. Anything animated placed in it would
        // count as shake and break the settled check.
        int n = 0;
        for (int y = 245; y < 320; ++y)
            for (int x = 0; x < a.width; ++x) {
                test::Rgb p = a.at(x, y), q = b.at(x, y);
                if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 30) ++n;
            }
        return n;
    };
    EXPECT_GT(changedPixels(rest, shaken), 1500) << "the backdrop moves with the shake";
    EXPECT_LT(changedPixels(rest, settled), 50) << "and is back in place when it has faded";
}

TEST_F(RenderLevelTest, FourteenAxesFitTheirRowBesideTheScore) {
    // Replaces the level 1 that SetUp loaded.
    engine->scenes().loadScene("100");
    steps(20);
    test::Frame f = grab("level100_hud.png");
    eng::GameObject* canvas = engine->scene()->findWithTag("ButtonCanvas");
    ASSERT_TRUE(canvas);
    auto& bc = *canvas->getComponent<ButtonCanvas>();
    ASSERT_EQ(bc.axes, 14);
    eng::GameObject& row = *bc.axesParent.get();
    // The count held by the canvas and the icons really in the row are checked apart, as either
    // could be right alone.
    ASSERT_EQ(row.transform().childCount(), 14u);
    const eng::ScreenRect rowRect = eng::layoutRect(*row.getComponent<eng::ImageWidget>(), screen());
    const eng::ScreenRect score = rectOf("Score");
    const eng::ScreenRect pause =
        eng::layoutRect(*canvas->transform().find("PauseButton")->gameObject().getComponent<eng::Button>(), screen());
    auto overlaps = [](eng::ScreenRect a, eng::ScreenRect b) {
        // Strict comparisons, so rectangles that only touch do not overlap: one ending at x 10 and
        // one starting at x 10 give 10 < 10, false.
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    for (eng::Transform* icon : row.transform().children()) {
        eng::ScreenRect r = eng::layoutRect(*icon->gameObject().getComponent<eng::ImageWidget>(), screen());
        // Half a pixel is allowed for rounding in the layout.
        EXPECT_GE(r.x, rowRect.x - 0.5f);
        EXPECT_LE(r.x + r.w, rowRect.x + rowRect.w + 0.5f);
        EXPECT_GE(r.y, 0.0f);
        EXPECT_LE(r.y + r.h, screen().y);
        EXPECT_FALSE(overlaps(r, score)) << "an icon under the score";
        EXPECT_FALSE(overlaps(r, pause)) << "an icon under the pause button";
    }
    // Drawn: the axes' light steel and wood fill the row.
    int drawn = f.count(int(rowRect.x), int(rowRect.y), int(rowRect.w), int(rowRect.h),
                        [](test::Rgb c) { return c.r > 150 && c.g > 110 && c.b < 200 && c.r > c.b + 20; });
    // The rectangles above would fit even if no icon were painted. The colour asked for has red
    // well over blue, so bare sky does not count.
    EXPECT_GT(drawn, 300);
    expectText(f, score, "score beside fourteen axes");
}

TEST_F(RenderLevelTest, TheLosePanelCoversTheMiddleWithItsButtons) {
    steps(5);
    eng::GameObject* canvas = engine->scene()->findWithTag("ButtonCanvas");
    ASSERT_TRUE(canvas);
    test::Frame playing = grab("level1_playing.png");
    // Sets the flag directly instead of playing until the axes run out; the steps that follow let
    // the canvas act on it.
    canvas->getComponent<ButtonCanvas>()->lose = true;
    steps(30);  // it slides in
    test::Frame f = grab("level1_lost.png");
    eng::Transform* panel = canvas->transform().find("LosePanel");
    ASSERT_TRUE(panel && panel->gameObject().activeInHierarchy());
    auto* image = panel->find("Board")->gameObject().getComponent<eng::ImageWidget>();
    ASSERT_TRUE(image);
    eng::ScreenRect r = eng::layoutRect(*image, screen());
    // The board hides the sky behind it.
    int sky =
        f.count(int(r.x) + 10, int(r.y) + 10, int(r.w) - 20, int(r.h) - 20, [](test::Rgb c) { return c.b > c.r + 40; });
    // At most a twentieth of the board may look like sky: for a board of 400 x 500 that is 10000
    // pixels. The counted area is inset by 10 pixels to leave out the edges.
    EXPECT_LT(sky, int(r.w * r.h) / 20);
    // Around it the level is dimmed: the HUD's corner and the ground darker than in play.
    for (eng::Vec2 at : {eng::Vec2{40, screen().y - 48}, eng::Vec2{40, 40}, eng::Vec2{screen().x - 40, 300}}) {
        test::Rgb before = playing.at(int(at.x), int(at.y)), after = f.at(int(at.x), int(at.y));
        // Brightness is the sum of the channels and must fall below three quarters: from 200 + 200
        // + 200 = 600 to under 450.
        EXPECT_LT(after.r + after.g + after.b, (before.r + before.g + before.b) * 3 / 4) << at.x << "," << at.y;
    }
    for (const char* button : {"LosePanel/Retry/Text"}) {
        SCOPED_TRACE(button);
        expectText(f, rectOf(button), button);
    }
}

}  // namespace
