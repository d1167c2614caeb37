// Window points become the engine's screen pixels: origin bottom-left, high-DPI scaled.
#include <gtest/gtest.h>
#include "engine/platform/Window.h"

namespace {

TEST(UIWindowInputTest, WindowPointsBecomeBottomLeftPixels) {
    struct Case {
        float x, y;
        int ww, wh, dw, dh;
        float sx, sy;
    } cases[] = {
        {0, 0, 540, 960, 540, 960, 0, 960},                                                     // top-left corner
        {540, 960, 540, 960, 540, 960, 540, 0},                                                 // bottom-right corner
        {100, 200, 540, 960, 540, 960, 100, 760}, {100, 200, 540, 960, 1080, 1920, 200, 1520},  // a 2x high-DPI window
        {270, 480, 517, 920, 517, 920, 270, 440},  // shrunk to a short desktop
    };
    for (const Case& c : cases) {
        // The rows expect x to grow by the ratio of pixels to window points, and y to be flipped
        // before the same scaling. For the 2x row, x is 100 * 1080 / 540 = 200 and y is (960 -
        // 200) * 1920 / 960 = 1520.
        eng::Vec2 p = eng::Window::toScreenPixels(c.x, c.y, c.ww, c.wh, c.dw, c.dh);
        EXPECT_FLOAT_EQ(p.x, c.sx);
        EXPECT_FLOAT_EQ(p.y, c.sy);
    }
}

TEST(UIWindowInputTest, PlayFieldIsAPortraitStripCentredWithBarsOnWideScreens) {
    struct Case {
        const char* name;
        int dw, dh;
        eng::Viewport field;
    };
    // The field takes the full height and is at most 540/960 of it wide. At 1920 x 1080 that is
    // 607.5, expected as 608, with (1920 - 608) / 2 = 656 to its left. At 1000 x 1000 it is 562.5,
    // expected as 563, and the left bar of 218.5 is cut to 218.
    const Case cases[] = {
        {"the layout's own size", 540, 960, {0, 0, 540, 960}},
        {"a taller phone fills it", 540, 1170, {0, 0, 540, 1170}},
        {"a landscape monitor", 1920, 1080, {656, 0, 608, 1080}},
        {"a square window", 1000, 1000, {218, 0, 563, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(eng::Window::playField(c.dw, c.dh), c.field);
    }
}

}  // namespace
