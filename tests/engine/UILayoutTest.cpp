// Widget placement on screens of other sizes, draw order, and tap routing to buttons.
#include <gtest/gtest.h>
#include "engine/core/Engine.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/Widgets.h"

namespace {

// Checks where widgets land on screens of several sizes, in what order they draw, and which button
// a tap reaches. The layout tests build widgets with add() and ask layoutRect() and
// collectWidgets() directly. The tap tests install the routing, inject pointer events and run a
// frame, which hands a press to a button or leaves it to the game world. A rect holds an anchor,
// the offset of the widget's centre from it and a size, in pixels of a 540 by 960 screen with y
// pointing up.
template <class W>
W& add(eng::Scene& s, eng::GameObject* parent, eng::UIRect r) {
    auto& o = s.createObject("w", parent);
    auto& w = o.addComponent<W>();
    w.rect = r;
    return w;
}

TEST(UILayoutTest, RectsFollowAnchorsAndScaleUniformly) {
    struct Case {
        eng::Vec2 screen;
        eng::UIRect rect;
        // The lower left corner and the size in screen pixels. In the first case the anchor is the
        // top left corner, so the centre is {0 + 60, 960 - 40} = {60, 920}, and taking off half
        // the size gives {10, 900}.
        eng::ScreenRect expected;
    } cases[] = {
        // Reference size: pixels are reference pixels.
        {{540, 960}, {{0, 1}, {60, -40}, {100, 40}}, {10, 900, 100, 40}},
        {{540, 960}, {{0.5f, 0.5f}, {0, 0}, {200, 100}}, {170, 430, 200, 100}},
        // Twice the size: everything doubles, corners stay on their corners.
        {{1080, 1920}, {{1, 0}, {-60, 40}, {100, 40}}, {860, 40, 200, 80}},
        // Wider than the reference: the height sets the scale, the anchor the place.
        {{1080, 960}, {{1, 1}, {-60, -40}, {100, 40}}, {970, 900, 100, 40}},
        {{1080, 960}, {{0.5f, 0.5f}, {0, 0}, {200, 100}}, {440, 430, 200, 100}},
    };
    for (const Case& c : cases) {
        eng::Engine engine;
        eng::Scene& s = engine.scenes().createEmptyScene("ui");
        auto& canvas = s.createObject("Canvas");
        canvas.addComponent<eng::Canvas>();
        auto& w = add<eng::ImageWidget>(s, &canvas, c.rect);
        // On the 1080 by 960 screen the scale stays 1, so the top right case gives x = 1080 - 60 -
        // 50 = 970; a scale taken from the width would double the widget.
        eng::ScreenRect r = eng::layoutRect(w, c.screen);
        EXPECT_NEAR(r.x, c.expected.x, 0.01f);
        EXPECT_NEAR(r.y, c.expected.y, 0.01f);
        EXPECT_NEAR(r.w, c.expected.w, 0.01f);
        EXPECT_NEAR(r.h, c.expected.h, 0.01f);
        auto items = eng::collectWidgets(s, c.screen);
        ASSERT_EQ(items.size(), 2u);  // the canvas and the image
        // The list used for drawing must agree with layoutRect(); item 0 is the canvas.
        EXPECT_NEAR(items[1].rect.x, r.x, 0.01f);
    }
}

TEST(UILayoutTest, ChildrenArePlacedInTheirParentsRectAndDrawAfterIt) {
    eng::Engine engine;
    eng::Scene& s = engine.scenes().createEmptyScene("ui");
    auto& canvas = s.createObject("Canvas");
    canvas.addComponent<eng::Canvas>();
    auto& panel = add<eng::ImageWidget>(s, &canvas, {{0.5f, 0.5f}, {0, 0}, {400, 300}});
    panel.order = 10;
    // The anchor is the top left corner of the panel, not of the screen. The panel is centred, so
    // it spans x from 70 to 470 and y from 330 to 630.
    auto& label = add<eng::TextWidget>(s, &panel.gameObject(), {{0, 1}, {50, -20}, {100, 40}});
    auto& behind = add<eng::ImageWidget>(s, &canvas, {{0.5f, 0.5f}, {0, 0}, {540, 960}});
    eng::ScreenRect r = eng::layoutRect(label, {540, 960});
    EXPECT_NEAR(r.x, 70 + 50 - 50, 0.01f);   // panel left 70, offset 50, half width 50
    EXPECT_NEAR(r.y, 630 - 20 - 20, 0.01f);  // panel top 630
    auto items = eng::collectWidgets(s, {540, 960});
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1].widget, &behind);  // order 0 before the panel's 10
    EXPECT_EQ(items[2].widget, &panel);
    EXPECT_EQ(items[3].widget, &label);  // a child never below its parent
}

class TapRoutingTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::installTapRouting(engine);
        eng::Scene& s = engine.scenes().createEmptyScene("ui");
        auto& canvas = s.createObject("Canvas");
        canvas.addComponent<eng::Canvas>();
        lower = &add<eng::Button>(s, &canvas, {{0.5f, 0.5f}, {0, 0}, {200, 100}});
        // Lower covers x from 170 to 370 and upper from 220 to 420, both with y from 430 to 530. A
        // tap at x = 200 therefore meets lower alone, and one at x = 300 meets both.
        upper = &add<eng::Button>(s, &canvas, {{0.5f, 0.5f}, {50, 0}, {200, 100}});
        lower->addListener([this] { ++lowerClicks; });
        upper->addListener([this] { ++upperClicks; });
        world = &s.createObject("World").addComponent<Probe>();
        world->in = &engine.input();
    }
    // What the game world sees of the pointer.
    struct Probe : eng::ComponentOf<Probe> {
        eng::Input* in = nullptr;
        int presses = 0;
        void Update() override {
            // The routing has to mark a press as consumed before components update, or the world
            // would count presses that belong to a button.
            if (in->pointerDown() && !in->pointerConsumed()) ++presses;
        }
    };
    // Press and release fall in separate frames, so a button goes through its held state in
    // between.
    void tap(eng::Vec2 p) {
        engine.input().injectPointerDown(p);
        engine.frame(1.0f / 60);
        engine.input().injectPointerUp(p);
        engine.frame(1.0f / 60);
    }
    eng::Engine engine;
    eng::Button* lower = nullptr;
    eng::Button* upper = nullptr;
    Probe* world = nullptr;
    int lowerClicks = 0, upperClicks = 0;
};

TEST_F(TapRoutingTest, ThePressIsTheButtonsAndNotTheWorlds) {
    engine.input().injectPointerDown({200, 480});
    engine.frame(1.0f / 60);
    EXPECT_TRUE(lower->pressed);
    EXPECT_EQ(world->presses, 0);
    engine.input().injectPointerUp({200, 480});
    engine.frame(1.0f / 60);
    EXPECT_FALSE(lower->pressed);
    EXPECT_EQ(lowerClicks, 1);
}

TEST_F(TapRoutingTest, TheTopmostButtonTakesTheTap) {
    tap({300, 480});  // both buttons cover it; the later one draws on top
    EXPECT_EQ(upperClicks, 1);
    EXPECT_EQ(lowerClicks, 0);
}

TEST_F(TapRoutingTest, TapsBesideButtonsReachTheWorld) {
    tap({20, 20});
    EXPECT_EQ(world->presses, 1);
    EXPECT_EQ(lowerClicks + upperClicks, 0);
}

TEST_F(TapRoutingTest, ReleasingElsewhereDoesNotClick) {
    engine.input().injectPointerDown({200, 480});
    engine.frame(1.0f / 60);
    // The release is outside the button that took the press, so the button lets go without a
    // click.
    engine.input().injectPointerUp({20, 20});
    engine.frame(1.0f / 60);
    EXPECT_EQ(lowerClicks, 0);
    EXPECT_FALSE(lower->pressed);
}

TEST_F(TapRoutingTest, HiddenOrDisabledButtonsAreSkipped) {
    upper->interactable = false;
    tap({300, 480});
    // Upper is on top at this point but not interactable, so the tap falls through to lower
    // instead of being swallowed.
    EXPECT_EQ(lowerClicks, 1);
    lower->gameObject().setActive(false);
    tap({200, 480});
    EXPECT_EQ(lowerClicks, 1);
    // The first tap was consumed by lower. The second finds lower hidden and lies left of upper,
    // so it is the one that reaches the world.
    EXPECT_EQ(world->presses, 1);
}

TEST_F(TapRoutingTest, TapDownAndUpInOneFrameClicks) {
    engine.input().injectPointerDown({200, 480});
    engine.input().injectPointerUp({200, 480});
    // Both events are waiting when the frame starts. Neither may be lost: the button clicks, and
    // the press still counts as consumed for the world.
    engine.frame(1.0f / 60);
    EXPECT_EQ(lowerClicks, 1);
    EXPECT_EQ(world->presses, 0);
}

}  // namespace
