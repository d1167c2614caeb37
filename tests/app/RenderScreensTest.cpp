// Every screen drawn offscreen in Chinese, as `--scene` opens it: a finished picture, and
// every word on it from the string table (no English left over).
#include <gtest/gtest.h>
#include <cctype>
#include <cstdlib>
#include <memory>
#include "PixelProbe.h"
#include "ads/networks/SandboxScreen.h"
#include "app/AdOverlay.h"
#include "app/SceneShot.h"
#include "app/WindowLoop.h"
#include "content/Scenes.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Image.h"
#include "engine/platform/Platform.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/Widgets.h"
#include "support/FreshProcess.h"
#include "support/OffscreenLoop.h"

namespace {

/// Letters that may stay Latin in Chinese: the pause and close signs, the sandbox ad's
/// network and unit.
std::string withoutNames(std::string s) {
    // The close sign counts when it is the whole text; an X inside a longer text stays and is
    // reported.
    if (s == "X") return "";
    // Matching is case-sensitive, so the unit's lower-case "topon" needs its own entry beside
    // "TopOn". Each occurrence is erased: "TopOn II" leaves one space, which holds no letter.
    for (const char* name : {"sandbox-topon-rewardvideo", "TopOn", "II"})
        for (auto at = s.find(name); at != std::string::npos; at = s.find(name)) s.erase(at, std::string(name).size());
    return s;
}

bool hasLatinLetters(const std::string& s) {
    // The bytes of UTF-8 Chinese are above 127. As plain char they could be negative, which
    // std::isalpha must not be given; in the C locale they are not letters, so Chinese text
    // passes.
    for (unsigned char c : s)
        if (std::isalpha(c)) return true;
    return false;
}

struct RenderScreensTest : ::testing::TestWithParam<const char*> {
    testsupport::FreshProcess process;
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // A fatal failure inside a helper returns from the helper alone; this wrapper makes SetUp
        // stop as well.
        ASSERT_NO_FATAL_FAILURE(process.start("timberline-screens"));
        eng::Device::setLanguage("zh_CN");
    }
    void TearDown() override {
        // The sandbox screen's state is static and would otherwise outlast the case that opened an
        // ad.
        Vessa::advertisement::sandbox::SandboxScreen::reset();
        process.end();
    }
};

TEST_P(RenderScreensTest, DrawnInChineseWithNoEnglishLeft) {
    const std::string name = GetParam();
    auto engine = std::make_unique<eng::Engine>();
    content::installScenes(*engine);
    eng::installTapRouting(*engine);
    app::installAdOverlay(*engine);
    auto loop = test::openOffscreenLoop(*engine);
    ASSERT_TRUE(loop) << "no GL ES 3 context through SDL's offscreen driver";
    app::openScene(*engine, name, 1);
    for (int i = 0; i < 90; ++i) ASSERT_TRUE(loop->step(1.0f / 60.0f));

    test::Frame f;
    ASSERT_TRUE(loop->readPixels(f.rgba, f.width, f.height));
    // Written before the checks, so a failing screen can be looked at. The parameter is part of
    // the name, as in screen-pause-zh.png, and keeps the cases from overwriting each other.
    ASSERT_TRUE(
        eng::savePng(std::string(TIMBERLINE_BINARY_DIR) + "/screen-" + name + "-zh.png", f.rgba, f.width, f.height));
    EXPECT_GT(f.distinctColours(0, 0, f.width, f.height), 150) << "a blank or flat frame";

    const eng::Vec2 screen{float(engine->settings().screenWidth), float(engine->settings().screenHeight)};
    int texts = 0;
    for (const eng::UIItem& item : eng::collectWidgets(*engine->scene(), screen)) {
        auto* t = dynamic_cast<eng::TextWidget*>(item.widget);
        if (!t || t->text.empty()) continue;
        ++texts;
        EXPECT_FALSE(hasLatinLetters(withoutNames(t->text))) << t->gameObject().name << ": " << t->text;
    }
    // Without a minimum, a screen on which no text was found would pass the language check with
    // nothing examined.
    EXPECT_GE(texts, 3);
    loop.reset();
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, RenderScreensTest,
                         ::testing::Values("main", "levels", "about", "lose", "ad", "pause"));

}  // namespace
