// The notice that progress cannot be saved: shown once a run, in whichever scene is up,
// for its seconds; never while the store saves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include "app/SaveNotice.h"
#include "content/Scenes.h"
#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/Widgets.h"
#include "service/VESSALocalization.h"

namespace {

namespace fs = std::filesystem;
// Runs the engine without a window and checks when the save notice appears, what it says and what
// it covers. A test makes the store fail by putting a folder where its file should be, then
// advances frames and looks in the active scene for the object named SaveNotice. Positions are
// compared as layout rectangles on a 540 x 960 screen, so nothing is drawn. The store, the device
// language and the localization are shared by the whole process, so TearDown puts them back after
// each test.
constexpr float kDt = 1.0f / 60.0f;

struct SaveNoticeTest : ::testing::Test {
    eng::Engine engine;
    fs::path dir;
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder. A
        // leftover from an earlier process with the same id is removed first.
        dir = fs::temp_directory_path() / ("tl-notice-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine.scenes().setSceneList({"1", "2"});
        // Adds nothing and reports success, so the notice is all there is to find in these scenes.
        engine.scenes().setBuilder([](eng::Scene&) { return true; });
        engine.scenes().createEmptyScene("1", 0);
        // Installed before the tests set their store, so the store's state has to be read while
        // frames run, not here.
        app::installSaveNotice(engine);
    }
    void TearDown() override {
        // Drops the store before the folder holding its file is deleted.
        eng::Preferences::setShared(nullptr);
        eng::Device::setLanguage(std::nullopt);
        Vessa::VESSALocalization::reset();
        fs::remove_all(dir);
    }
    /// The notice's text in the active scene, or none.
    std::optional<std::string> notice() {
        // Searches the active scene only, so after a scene change a result means the notice is in
        // the new scene too.
        eng::GameObject* root = engine.scene()->find("SaveNotice");
        if (!root) return std::nullopt;
        auto* text = root->getComponentInChildren<eng::TextWidget>();
        return text ? std::optional(text->text) : std::nullopt;
    }
    void frames(float seconds) {
        // Rounds down to whole frames. In float 1.0f / kDt comes out just under 60, so one second
        // runs 59 frames.
        for (int i = 0; i < int(seconds / kDt); ++i) engine.frame(kDt);
    }
};

TEST_F(SaveNoticeTest, ShownOnceWhenTheStoreCannotSave) {
    // The language is fixed because the exact English sentence is compared below; the reset makes
    // the localization choose again.
    eng::Device::setLanguage("en_US");
    Vessa::VESSALocalization::reset();
    // A store whose file is a folder: it cannot be opened, nothing it keeps is saved.
    fs::create_directories(dir / "prefs.db");
    eng::Preferences::setShared(std::make_unique<eng::Preferences>((dir / "prefs.db").string()));
    // Confirms that the folder trick really stops the store from saving; otherwise a missing
    // notice would prove nothing.
    ASSERT_TRUE(eng::Preferences::shared().notSavedReason());
    engine.frame(kDt);
    ASSERT_TRUE(notice());
    EXPECT_EQ(*notice(), "Progress cannot be saved on this device now");
    // The words sit on their strip, not below it over the score.
    const eng::Vec2 screen{540, 960};
    eng::GameObject* root = engine.scene()->find("SaveNotice");
    const eng::ScreenRect back = eng::layoutRect(*root->getComponentInChildren<eng::ImageWidget>(), screen);
    const eng::ScreenRect words = eng::layoutRect(*root->getComponentInChildren<eng::TextWidget>(), screen);
    // Two opposite corners are enough: if both lie in the strip, the whole upright rectangle does.
    EXPECT_TRUE(back.contains({words.x, words.y}) && back.contains({words.x + words.w, words.y + words.h}))
        << "text at y " << words.y << ".." << words.y + words.h << ", strip at " << back.y << ".." << back.y + back.h;
    engine.scenes().loadScene("2");
    frames(1.0f);
    EXPECT_EQ(engine.scene()->name(), "2");
    EXPECT_TRUE(notice()) << "follows the player into the next scene";
    // Together with the frames already run, this goes about a second past the notice's time, so an
    // exact frame count does not matter.
    frames(app::kSaveNoticeSeconds);
    EXPECT_FALSE(notice());
    engine.scenes().loadScene("1");
    // The store still cannot save at this point, so only having been shown already keeps the
    // notice away.
    frames(1.0f);
    EXPECT_FALSE(notice()) << "once a run";
}

TEST_F(SaveNoticeTest, CoversNoButtonOfTheGamesScreens) {
    eng::Paths::setAssetsDir(TIMBERLINE_SOURCE_DIR "/assets");
    fs::create_directories(dir / "prefs.db");
    eng::Preferences::setShared(std::make_unique<eng::Preferences>((dir / "prefs.db").string()));
    content::installScenes(engine);
    const eng::Vec2 screen{540, 960};
    auto overlap = [](const eng::ScreenRect& a, const eng::ScreenRect& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    // A tap meant for the strip's words must not pause the level or leave the menu.
    for (const char* name : {"LevelSelection", "1"}) {
        SCOPED_TRACE(name);
        engine.scenes().loadScene(name);
        engine.frame(kDt);
        engine.frame(kDt);
        ASSERT_EQ(engine.scene()->name(), std::string(name));
        eng::GameObject* root = engine.scene()->find("SaveNotice");
        // Also holds for the second scene in the list: the few frames run so far are well within
        // the notice's seconds, so it must have come along.
        ASSERT_NE(root, nullptr);
        const eng::ScreenRect strip = eng::layoutRect(*root->getComponentInChildren<eng::ImageWidget>(), screen);
        int buttons = 0;
        engine.scene()->forEachObject([&](eng::GameObject& o) {
            auto* b = o.getComponent<eng::Button>();
            // The return skips just this object. Buttons on hidden panels are passed over, as they
            // cannot be tapped while inactive.
            if (!b || !o.activeInHierarchy()) return;
            ++buttons;
            EXPECT_FALSE(overlap(strip, eng::layoutRect(*b, screen))) << o.name << " under the strip";
        });
        // Guards against a pass on a scene where no active button was found.
        EXPECT_GT(buttons, 0);
    }
}

TEST_F(SaveNoticeTest, InALevelEveryTextOfTheScreenStaysInSight) {
    // It covered the HUD's level label and half the best score.
    eng::Paths::setAssetsDir(TIMBERLINE_SOURCE_DIR "/assets");
    fs::create_directories(dir / "prefs.db");
    eng::Preferences::setShared(std::make_unique<eng::Preferences>((dir / "prefs.db").string()));
    content::installScenes(engine);
    const eng::Vec2 screen{540, 960};
    engine.scenes().loadScene("1");
    engine.frame(kDt);
    engine.frame(kDt);
    eng::GameObject* root = engine.scene()->find("SaveNotice");
    ASSERT_NE(root, nullptr);
    const eng::ScreenRect strip = eng::layoutRect(*root->getComponentInChildren<eng::ImageWidget>(), screen);
    int texts = 0;
    engine.scene()->forEachObject([&](eng::GameObject& o) {
        auto* t = o.getComponent<eng::TextWidget>();
        // The notice's own words lie on the strip by design, so everything below its root is left
        // out, along with empty and hidden texts.
        if (!t || t->text.empty() || !o.activeInHierarchy() || o.transform().isChildOf(root->transform())) return;
        ++texts;
        const eng::ScreenRect r = eng::layoutRect(*t, screen);
        // Both axes must overlap for a failure; a text that just touches the strip's edge is
        // accepted.
        EXPECT_FALSE(r.x < strip.x + strip.w && strip.x < r.x + r.w && r.y < strip.y + strip.h && strip.y < r.y + r.h)
            << o.name << " \"" << t->text << "\" under the strip";
    });
    EXPECT_GE(texts, 5);  // score, best score, level label, timer, the level's title
}

TEST_F(SaveNoticeTest, SaysItInThePlayersLanguage) {
    // Set before the first frame, so that the notice is made with the Chinese text.
    eng::Device::setLanguage("zh_CN");
    Vessa::VESSALocalization::reset();
    fs::create_directories(dir / "prefs.db");
    eng::Preferences::setShared(std::make_unique<eng::Preferences>((dir / "prefs.db").string()));
    engine.frame(kDt);
    ASSERT_TRUE(notice());
    EXPECT_EQ(*notice(), "现在无法在此设备上保存进度");
}

TEST_F(SaveNoticeTest, NeverShownWhileTheStoreSaves) {
    // The folder is empty here, so the store can create its file and the other tests' failure does
    // not arise.
    eng::Preferences::setShared(std::make_unique<eng::Preferences>((dir / "prefs.db").string()));
    // A real write, so the store is used and not merely opened before the frames run.
    eng::Preferences::shared().setInt("BestScore", 10);
    frames(1.0f);
    EXPECT_FALSE(notice());
}

}  // namespace
