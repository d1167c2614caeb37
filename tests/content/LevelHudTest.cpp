// What the level canvas shows around the round, on the shipped levels: the title banner,
// the first level's hint, the resting axe, the win banner with the level's points, the
// bomb's blast before its lose panel.
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include "content/LevelStarTable.h"
#include "content/Scenes.h"
#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Preferences.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Widgets.h"
#include "screens/ButtonCanvas.h"
#include "screens/LevelHud.h"
#include "support/FreshProcess.h"

namespace {

// Loads level scenes into a running engine, steps them frame by frame and reads the canvas back by
// widget path. The fixture starts a fresh process state, then builds an engine with the scenes
// installed; a test then loads a level, lets time pass, taps where it needs to and looks at what
// is shown. The canvas and HUD are looked up in the engine's current scene at every call, so they
// follow a new load. Waits for the HUD's own effects use LevelHud's timing constants with a small
// margin, so retiming an effect need not break its test.
constexpr float kDt = 1.0f / 60.0f;

class LevelHudTest : public ::testing::Test {
protected:
    // A fatal failure in start leaves SetUp at once, so no engine is built and GoogleTest skips
    // the test body. TearDown still runs then, and resetting the empty pointer does nothing.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(process_.start("timberline-hud"));
        engine_ = std::make_unique<eng::Engine>();
        content::installScenes(*engine_);
    }
    // Undoes SetUp in reverse: the engine goes while the process state it was built under still
    // stands.
    void TearDown() override {
        engine_.reset();
        process_.end();
    }
    eng::Scene& load(const std::string& name) {
        engine_->scenes().loadScene(name);
        engine_->frame(kDt);
        engine_->frame(kDt);
        return *engine_->scene();
    }
    // Turns seconds into whole frames at 60 a second. Adding 0.5 before the cast rounds to the
    // nearest frame, so a product that falls a hair short of 6 still gives 6 frames and not 5.
    void run(double seconds) { engine_->run(int(seconds * 60 + 0.5), kDt); }
    // Dereferences without a check, so the current scene must be a level with an object tagged
    // ButtonCanvas.
    ButtonCanvas& canvas() { return *engine_->scene()->findWithTag("ButtonCanvas")->getComponent<ButtonCanvas>(); }
    LevelHud& hud() { return *canvas().gameObject().getComponent<LevelHud>(); }
    // A path that doesn't exist counts as not shown, so a misspelt one would satisfy EXPECT_FALSE.
    // The object and all its parents must be active for a true result.
    bool shown(const char* path) {
        eng::Transform* t = canvas().transform().find(path);
        return t && t->gameObject().activeInHierarchy();
    }
    // Unlike shown, this needs the path to exist and to carry a TextWidget.
    eng::TextWidget& text(const char* path) {
        return *canvas().transform().find(path)->gameObject().getComponent<eng::TextWidget>();
    }
    /// Taps so the blade flies at the world point (x, y).
    void throwAt(eng::Vec3 world) {
        // The caller's z is replaced by 1.0 before the projection, so an object's position can be
        // passed as it is.
        eng::Vec3 s = engine_->scene()->mainCamera()->worldToScreenPoint({world.x, world.y, 1.0f});
        // Press and release are both queued before the one frame that follows, which makes them a
        // single tap.
        engine_->input().injectPointerDown({s.x, s.y});
        engine_->input().injectPointerUp({s.x, s.y});
        engine_->frame(kDt);
    }
    // Declared before engine_ because members are destroyed in reverse order: the engine would
    // still go first if TearDown had not reset it.
    testsupport::FreshProcess process_;
    std::unique_ptr<eng::Engine> engine_;
};

// The title leaves with time and the hint leaves with the first throw, so the hint is checked once
// more after the title has gone.
TEST_F(LevelHudTest, TitleHintAndRestingAxeAtTheStartOfLevelOne) {
    load("1");
    EXPECT_TRUE(shown("TitleBanner"));
    EXPECT_EQ(text("TitleBanner/Level").text, "Level 1");
    EXPECT_EQ(text("TitleBanner/Title").text, "First throw");
    EXPECT_TRUE(shown("TapHint"));
    EXPECT_TRUE(shown("RestingAxe"));
    run(LevelHud::TITLE_SECONDS + 0.1);
    EXPECT_FALSE(shown("TitleBanner")) << "the title fades out";
    EXPECT_TRUE(shown("TapHint")) << "until the first throw";
    throwAt(engine_->scene()->findWithTag("TargetParent")->transform().child(0)->position());
    run(0.1);
    EXPECT_FALSE(shown("TapHint"));
}

TEST_F(LevelHudTest, NoHintPastTheFirstLevelAndTitlesInChinese) {
    load("2");
    EXPECT_FALSE(shown("TapHint"));
    EXPECT_EQ(text("TitleBanner/Title").text, "Two boards");
    // The language is set after the fresh start and before the new engine is built, so the scenes
    // are installed and loaded with Chinese already chosen.
    engine_.reset();
    process_.end();
    ASSERT_NO_FATAL_FAILURE(process_.start("timberline-hud"));
    eng::Device::setLanguage("zh_CN");
    engine_ = std::make_unique<eng::Engine>();
    content::installScenes(*engine_);
    struct Case {
        const char* level;
        const char* title;
    };
    // A scripted level's title and a mixed level's, in Chinese.
    for (const Case& c : {Case{"2", "两块靶"}, Case{"22", "忙碌的靶子"}}) {
        SCOPED_TRACE(c.level);
        load(c.level);
        EXPECT_EQ(text("TitleBanner/Title").text, c.title);
    }
}

TEST_F(LevelHudTest, WinBannerComesABeatAfterTheHitWithTheStarsAndTheLevelsPoints) {
    // A score of 30 already stored tells the level's own points from a running total: the banner
    // below must say +10, with no part of the 30 in it.
    eng::Preferences::shared().setInt("Score", 30);
    load("1");
    EXPECT_FALSE(shown("WinBanner"));
    throwAt(engine_->scene()->findWithTag("TargetParent")->transform().child(0)->position());
    // Steps until the hit counts, for at most 120 frames or two seconds, so a miss fails at the
    // next assertion instead of looping forever. Stopping on the very frame win turns true lets
    // the beat be measured from there.
    for (int i = 0; i < 120 && !canvas().win; ++i) engine_->frame(kDt);
    ASSERT_TRUE(canvas().win);
    // Stops 0.1 s short of the beat; the 0.2 s run further down then ends 0.1 s past it.
    run(LevelHud::WIN_BEAT_SECONDS - 0.1);
    EXPECT_FALSE(shown("WinBanner")) << "the shatter is seen first";
    EXPECT_FALSE(shown("RestingAxe"));
    run(0.2);
    EXPECT_TRUE(shown("WinBanner"));
    EXPECT_EQ(text("WinBanner/Title").text, "Level complete!");
    EXPECT_EQ(text("WinBanner/Points").text, "+10");
    run(1.0);  // every star has popped to its size
    for (const char* star : {"WinBanner/Star1", "WinBanner/Star2", "WinBanner/Star3"}) {
        auto& image = *canvas().transform().find(star)->gameObject().getComponent<eng::ImageWidget>();
        EXPECT_EQ(image.picture, hud().starEarned) << star << ": no axe missed";
        EXPECT_GT(image.rect.size.x, 50.0f) << star;
    }
}

TEST_F(LevelHudTest, EveryBossHasItsOwnFaceANameBannerAndAWinThatCelebratesIt) {
    std::set<std::string> faces;
    for (int level = 10; level <= 100; level += 10) {
        SCOPED_TRACE(level);
        load(std::to_string(level));
        eng::GameObject* boss = engine_->scene()->findWithTag("BossParent");
        ASSERT_NE(boss, nullptr);
        auto* piece = boss->getComponentInChildren<eng::MeshRenderer>();
        ASSERT_NE(piece, nullptr);
        // The texture's name stands for the face. The set drops duplicates, so two bosses with the
        // same face would leave nine names where ten are expected.
        faces.insert(piece->material.mainTexture->name);
        EXPECT_EQ(text("TitleBanner/Level").text, "Level " + std::to_string(level) + " · Boss");
        EXPECT_EQ(text("TitleBanner/Title").text, hud().bossName);
        EXPECT_FALSE(hud().bossName.empty());
    }
    EXPECT_EQ(faces.size(), 10u) << "ten faces of their own";

    load("10");
    const std::string name = hud().bossName;
    EXPECT_EQ(name, "The stump");
    // Setting the flag skips the throws that wear the boss down, so the round has gained no points
    // when the banner comes up.
    canvas().win = true;  // the boss's defeat, as the round sees it
    run(LevelHud::WIN_BEAT_SECONDS + 0.1);
    EXPECT_TRUE(shown("WinBanner"));
    EXPECT_EQ(text("WinBanner/Title").text, "Boss defeated!");
    EXPECT_EQ(text("WinBanner/Points").text, name) << "the boss, not +0";
}

// A level that asks for a quick round shows its three-star time beside the clock, the star
// gold while the clock is within it and grey once past; a level that asks for none shows none.
TEST_F(LevelHudTest, TheThreeStarTimeStandsBesideTheClockAndGreysOncePassed) {
    const content::StarTable& table = content::starTable();
    int timed = 0, untimed = 0;
    // The conditional picks which variable is written, so each ends up with the level of the last
    // row of its kind. A kind with no row leaves its variable at 0, and the assertions below stop
    // the test.
    for (const auto& [level, limit] : table.seconds) (limit > 0 ? timed : untimed) = level;
    ASSERT_GT(timed, 0);
    ASSERT_GT(untimed, 0);
    load(std::to_string(untimed));
    run(0.2);
    EXPECT_FALSE(shown("StarTime"));

    load(std::to_string(timed));
    const float limit = table.secondsOf(timed);
    run(0.1);
    ASSERT_TRUE(shown("StarTime"));
    EXPECT_EQ(text("StarTime/Time").text, ButtonCanvas::formatGameTime(limit));
    // Kept across the runs below, which is possible because no other scene is loaded before its
    // last use.
    auto* star = canvas().transform().find("StarTime/Star")->gameObject().getComponent<eng::ImageWidget>();
    EXPECT_EQ(star->picture, hud().starEarned);
    // No axe is thrown, so the round stays open and its clock keeps counting. The assertion on
    // m_gameSeconds confirms that the limit has passed before the grey star is looked for.
    run(limit + 0.2);
    ASSERT_GT(canvas().m_gameSeconds, limit);
    EXPECT_TRUE(shown("StarTime"));
    EXPECT_EQ(star->picture, hud().starMissed) << "past the time: the third star is gone";
    EXPECT_LT(text("StarTime/Time").color.a, 1.0f);
}

TEST_F(LevelHudTest, TheSoundKeyAnswersWithASpeakerForAMoment) {
    load("2");
    // find also reaches inactive objects: the icon is fetched here while it is still hidden.
    auto& icon = *canvas().transform().find("SoundIcon")->gameObject().getComponent<eng::ImageWidget>();
    EXPECT_FALSE(shown("SoundIcon"));
    // The first press turns the sound off and the second turns it on again, so the test relies on
    // a fresh process starting with sound on.
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "back on" : "off");
        // Press and release fall in separate frames, so the second pass begins with the key up and
        // counts as a new press.
        engine_->input().injectKeyDown(eng::Key::M);
        engine_->frame(kDt);
        engine_->input().injectKeyUp(eng::Key::M);
        engine_->frame(kDt);
        EXPECT_TRUE(shown("SoundIcon"));
        EXPECT_EQ(icon.picture, on ? hud().soundOnPicture : hud().soundOffPicture);
        run(LevelHud::SOUND_ICON_SECONDS + 0.1);
        EXPECT_FALSE(shown("SoundIcon"));
    }
}

TEST_F(LevelHudTest, BannersStandClearOfTheTargets) {
    // Every target of the first levels lies below the title banner and the win banner.
    for (const char* level : {"1", "2", "3", "4", "5"}) {
        SCOPED_TRACE(level);
        load(level);
        const eng::Camera& cam = *engine_->scene()->mainCamera();
        const float screenH = float(engine_->settings().screenHeight);
        // Widget offsets and sizes are laid out for a height of 960, and this turns them into
        // pixels: 1 on a 960-pixel screen, 2 on a 1920-pixel one.
        const float scale = screenH / 960.0f;
        for (const char* banner : {"TitleBanner", "WinBanner"}) {
            // Offsets count from the top edge, with down as negative. At scale 1, an offset of
            // -100 and a height of 80 put the lower edge at 960 - 100 - 40 = 820. The win banner
            // is measured while still hidden, since only its rect is needed.
            auto& sign = *canvas().transform().find(banner)->gameObject().getComponent<eng::ImageWidget>();
            // Top-anchored: the banner's lower edge in pixels from the bottom of the screen.
            const float lowerEdge = screenH + (sign.rect.offset.y - sign.rect.size.y * 0.5f) * scale;
            for (eng::GameObject* t : engine_->scene()->findGameObjectsWithTag("Target")) {
                const eng::Vec3 p = cam.worldToScreenPoint(t->transform().position());
                // The margin above the target's centre is 0.8 * 80 = 64 pixels at scale 1 and 128
                // at scale 2, so a banner may not touch its upper part either.
                EXPECT_LT(p.y + 0.8f * 80 * scale, lowerEdge) << banner << " over " << t->name;
            }
        }
    }
}

TEST_F(LevelHudTest, ABombGoesOffBeforeItsLosePanelComesIn) {
    load("9");  // "Mind the bomb"
    eng::GameObject* bomb = engine_->scene()->findWithTag("Danger");
    ASSERT_NE(bomb, nullptr);
    throwAt(bomb->transform().position());
    for (int i = 0; i < 120 && !canvas().lose; ++i) engine_->frame(kDt);
    ASSERT_TRUE(canvas().lose);
    // One more frame after lose turns true, so the canvas can answer it before the blast is looked
    // for.
    engine_->frame(kDt);
    EXPECT_NE(engine_->scene()->find("DangerParticles"), nullptr) << "fire and smoke where it stood";
    EXPECT_TRUE(shown("Flash"));
    EXPECT_FALSE(shown("TitleBanner")) << "the title goes with the round";
    auto& panel = *canvas().losePanel->getComponent<eng::ImageWidget>();
    EXPECT_TRUE(canvas().losePanel->activeSelf());
    // The panel is already active at this point, so its offset is what tells that it hasn't come
    // in yet.
    EXPECT_GT(panel.rect.offset.y, 500.0f) << "held back while the blast plays";
    // Checks at 80% of the blast that the panel still waits; the next run covers the remaining
    // 20%, the slide and a 0.1 s margin.
    run(LevelHud::BLAST_SECONDS * 0.8);
    EXPECT_GT(panel.rect.offset.y, 500.0f);
    run(LevelHud::BLAST_SECONDS * 0.2 + LevelHud::PANEL_SLIDE_SECONDS + 0.1);
    // Compared exactly: the slide has to finish on 0, not merely come close to it.
    EXPECT_EQ(panel.rect.offset.y, 0.0f);
    EXPECT_FALSE(shown("Flash"));
}

}  // namespace
