// The question on personalised ads as drawn over the first level, in English and Chinese:
// a wooden board with its answers in the middle of the field, the level dimmed around it.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include "PixelProbe.h"
#include "app/WindowLoop.h"
#include "content/Scenes.h"
#include "engine/core/Engine.h"
#include "engine/platform/Image.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/UILayout.h"
#include "service/VESSAConsent.h"
#include "service/VESSALocalization.h"
#include "service/VESSAManager.h"
#include "support/OffscreenLoop.h"

namespace {

namespace fs = std::filesystem;

/// Level 1 after a second in a 540 x 960 window, asked or not.
test::Frame levelFrame(const char* language, bool ask) {
    eng::Preferences::setShared(std::make_unique<eng::Preferences>(":memory:"));
    eng::Device::setLanguage(language);
    Vessa::VESSALocalization::reset();
    Vessa::VESSAConsent::setAskingAllowed(ask);
    eng::Engine engine;
    content::installScenes(engine);
    eng::installTapRouting(engine);
    auto loop = test::openOffscreenLoop(engine);
    test::Frame f;
    EXPECT_TRUE(loop) << "no GL ES 3 context through SDL's offscreen driver";
    if (!loop) return f;
    engine.scenes().loadScene("1");
    for (int i = 0; i < 60; ++i) EXPECT_TRUE(loop->step(1.0f / 60));
    EXPECT_TRUE(loop->readPixels(f.rgba, f.width, f.height));
    Vessa::VESSAConsent::reset();
    return f;
}

TEST(RenderConsentTest, TheQuestionIsABoardOverTheDimmedLevelInBothLanguages) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    char pattern[] = "/tmp/timberline-consent-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    eng::Paths::setDataDir(pattern);
    eng::Paths::setAssetsDir(std::string(TIMBERLINE_SOURCE_DIR) + "/assets");
    for (const char* language : {"en_US", "zh_CN"}) {
        SCOPED_TRACE(language);
        const test::Frame plain = levelFrame(language, false);
        const test::Frame asked = levelFrame(language, true);
        ASSERT_EQ(asked.rgba.size(), plain.rgba.size());
        const std::string png = std::string(TIMBERLINE_BINARY_DIR) + "/consent_" + language + ".png";
        ASSERT_TRUE(eng::savePng(png, asked.rgba, asked.width, asked.height));
        // The board: warm wood in the middle of the field, where the level shows its scene.
        auto wood = [](test::Rgb c) { return c.r > 150 && c.g > 90 && c.b < 120 && c.r > c.b + 60; };
        EXPECT_GT(asked.count(60, 300, 420, 360, wood), 60000);
        // Around it the level is dimmed: its top edge is darker than without the question.
        auto brightness = [](const test::Frame& f) {
            long sum = 0;
            for (int x = 0; x < f.width; x += 4) sum += f.at(x, f.height - 120).r;
            return sum;
        };
        EXPECT_LT(brightness(asked), brightness(plain) * 3 / 4);
        // Text on the board: dark wood letters among the light wood.
        auto ink = [](test::Rgb c) { return c.r < 110 && c.g < 80 && c.b < 60; };
        EXPECT_GT(asked.count(80, 450, 380, 140, ink), 500);
    }
    eng::Device::setLanguage(std::nullopt);
    std::error_code ec;
    fs::remove_all(pattern, ec);
}

}  // namespace
