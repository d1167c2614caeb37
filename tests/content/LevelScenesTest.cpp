// Level scenes built from the files: the hierarchy, tags and components the gameplay relies
// on, and what happens when a file is refused.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include "content/LevelBuilder.h"
#include "content/LevelFile.h"
#include "content/LevelManifest.h"
#include "content/Scenes.h"
#include "content/art/Sounds.h"
#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Preferences.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Widgets.h"
#include "game/BossScript.h"
#include "game/GameController.h"
#include "game/MovementScript.h"
#include "game/RandomTarget.h"
#include "screens/ButtonCanvas.h"

namespace {

// Builds every shipped level in an engine and holds the scene against the level's file, which the
// tests read a second time for themselves. The base fixture supplies a seeded engine and a
// preference store of its own; the derived one swaps in an assets folder with a single faulty
// level to see how loading gives up. Further tests cover the random variants under different seeds
// and the art that stays unmade until it is asked for. The assets directory is shared by the whole
// process, so teardown puts it back.
constexpr float kDt = 1.0f / 60.0f;

class LevelScenes : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Paths::setAssetsDir(std::string(TIMBERLINE_SOURCE_DIR) + "/assets");
        // A new in-memory store for each test, so progress saved by one doesn't reach the next.
        eng::Preferences::setShared(std::make_unique<eng::Preferences>(":memory:"));
        eng::Engine::Settings settings;
        // A fixed seed gives the random groups the same variants on each run.
        settings.seed = 99;
        engine_ = std::make_unique<eng::Engine>(settings);
        content::installScenes(*engine_);
    }
    void TearDown() override {
        engine_.reset();
        // Needed for RefusedLevel, which points the directory at a folder it then deletes.
        eng::Paths::setAssetsDir(std::string(TIMBERLINE_SOURCE_DIR) + "/assets");
    }
    // Returns whichever scene is current after two frames. That need not be the one asked for,
    // since a refused level leads elsewhere, so the test over all levels checks the name too.
    eng::Scene& load(const std::string& name) {
        engine_->scenes().loadScene(name);
        engine_->frame(kDt);
        engine_->frame(kDt);
        return *engine_->scene();
    }
    std::unique_ptr<eng::Engine> engine_;
};

int count(const eng::Scene& s, const char* tag) {
    return static_cast<int>(s.findGameObjectsWithTag(tag).size());
}

/// Every shattering piece has its body, trigger and look, two levels below its root.
void expectPieces(const eng::Scene& s, const char* tag, const char* rootTag) {
    // With no piece of this tag the loop doesn't run and the check passes, which suits levels
    // without bombs or a boss.
    for (eng::GameObject* piece : s.findGameObjectsWithTag(tag)) {
        auto* rb = piece->getComponent<eng::Rigidbody>();
        auto* col = piece->getComponent<eng::BoxCollider>();
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE(rb && col) << tag;
        EXPECT_TRUE(col->isTrigger()) << tag;
        EXPECT_FALSE(rb->useGravity()) << tag;
        EXPECT_NE(piece->getComponent<eng::MeshRenderer>(), nullptr) << tag;
        ASSERT_NE(piece->transform().parent(), nullptr);
        eng::Transform* root = piece->transform().parent()->parent();
        ASSERT_NE(root, nullptr) << tag;
        // Null means that the root's tag is not checked, as for the bombs.
        if (rootTag) {
            EXPECT_EQ(root->gameObject().tag, rootTag);
        }
    }
}

TEST_F(LevelScenes, EveryLevelBuildsWhatItsFileSays) {
    for (int n = 1; n <= content::levelCount(); ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        auto file = content::loadLevelFile(content::levelFilePath(n));
        ASSERT_TRUE(file.ok()) << file.message();
        const content::LevelData& L = *file.level;
        eng::Scene& s = load(std::to_string(n));
        // Stops here if loading ended in another scene, before the counts below are compared with
        // the wrong one.
        ASSERT_EQ(s.name(), std::to_string(n));

        EXPECT_EQ(count(s, "TargetParent"), L.targetGroups());
        EXPECT_EQ(count(s, "BossParent"), L.boss ? 1 : 0);
        EXPECT_EQ(count(s, "Wood"), static_cast<int>(L.wood.size()));
        EXPECT_EQ(count(s, "Wall"), static_cast<int>(L.walls.size()) + 1);  // and the back wall
        // Only presence is compared, because the tag sits on pieces and not on whole bombs. The
        // number of bombs is checked by the fuses below, one to each.
        EXPECT_EQ(count(s, "Danger") > 0, !L.danger.empty());
        expectPieces(s, "Target", "TargetParent");
        expectPieces(s, "Danger", nullptr);
        expectPieces(s, "Boss", "BossParent");
        for (eng::GameObject* wall : s.findGameObjectsWithTag("Wall"))
            EXPECT_FALSE(wall->getComponent<eng::BoxCollider>()->isTrigger());
        // One look for every bomb, whatever shape its file names: the round bomb with a fuse.
        int fuses = 0;
        s.forEachObject([&](eng::GameObject& o) { fuses += o.name == "Fuse"; });
        EXPECT_EQ(fuses, static_cast<int>(L.danger.size()));

        eng::GameObject* canvasObj = s.findWithTag("ButtonCanvas");
        ASSERT_NE(canvasObj, nullptr);
        auto* bc = canvasObj->getComponent<ButtonCanvas>();
        EXPECT_EQ(bc->axes, L.axeBudget());
        ASSERT_NE(s.mainCamera(), nullptr);
        EXPECT_TRUE(s.mainCamera()->orthographic);

        if (L.boss) {
            auto* record = s.findWithTag("BossParent")->getComponent<BossScript>();
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->health, L.boss->health);
            EXPECT_EQ(record->damage, L.boss->damage);
            EXPECT_EQ(record->noOfAxeRequired, L.boss->noOfAxeRequired);
            // The bar's full length is the boss's health, so both must come from the same value in
            // the file.
            EXPECT_EQ(bc->bossSlider->maxValue, L.boss->health);
        }
        int movers = 0, randoms = 0;
        s.forEachObject([&](eng::GameObject& o) {
            // Inactive movers are left out, since a random group keeps the variants it didn't
            // choose as inactive children.
            if (o.getComponent<MovementScript>() && o.activeInHierarchy()) ++movers;
            if (auto* r = o.getComponent<RandomTarget>()) {
                ++randoms;
                int active = 0;
                // Each active child adds 1, so a group showing two variants, or none, fails the
                // check for exactly 1.
                for (eng::Transform* c : o.transform().children()) active += c->gameObject().activeSelf();
                EXPECT_EQ(active, 1);
                EXPECT_EQ(r->childCount, 3);
            }
        });
        EXPECT_EQ(randoms, static_cast<int>(L.randomTargets.size()));
        // Adds one for each element that has a mover, with the boss's body added separately
        // because it is in none of the four lists.
        int expectedMovers = 0;
        for (auto* list : {&L.targets, &L.wood, &L.danger, &L.walls})
            for (auto& e : *list) expectedMovers += e.mover.has_value();
        if (L.boss) expectedMovers += L.boss->body.mover.has_value();
        // The sum above leaves out movers inside random groups, so the two figures are comparable
        // only in levels without such groups.
        if (L.randomTargets.empty()) {
            EXPECT_EQ(movers, expectedMovers);
        }
    }
}

TEST_F(LevelScenes, MoverCarriesTheLevelsValues) {
    eng::Scene& s = load("6");  // one sliding target
    auto* root = s.findWithTag("TargetParent");
    ASSERT_NE(root, nullptr);
    auto* m = root->getComponent<MovementScript>();
    ASSERT_NE(m, nullptr);
    auto file = content::loadLevelFile(content::levelFilePath(6));
    ASSERT_TRUE(file.ok());
    // Reads the optional without a check: level 6 must keep a mover on its first target for this
    // test to work.
    const content::Mover& want = *file.level->targets[0].mover;
    EXPECT_EQ(m->X, want.X);
    EXPECT_EQ(m->moveXVal, want.moveXVal);
    EXPECT_EQ(m->moveTime, want.moveTime);
}

/// Which variant every random group of every level shows, under one seed.
std::vector<int> randomChoices(std::uint64_t seed) {
    // Uses an engine of its own, not the fixture's, so each call starts from its seed and visits
    // the levels in the same order.
    eng::Engine::Settings settings;
    settings.seed = seed;
    eng::Engine engine(settings);
    content::installScenes(engine);
    std::vector<int> choices;
    for (int n = 1; n <= content::levelCount(); ++n) {
        auto file = content::loadLevelFile(content::levelFilePath(n));
        if (!file.ok() || file.level->randomTargets.empty()) continue;
        engine.scenes().loadScene(std::to_string(n));
        engine.frame(kDt);
        engine.frame(kDt);
        engine.scene()->forEachObject([&](eng::GameObject& o) {
            if (!o.getComponent<RandomTarget>()) return;
            // Records the index of the active child. With three variants and one of them active, a
            // group adds a single 0, 1 or 2.
            for (int k = 0; k < o.transform().childCount(); ++k)
                if (o.transform().child(k)->gameObject().activeSelf()) choices.push_back(k);
        });
    }
    return choices;
}

TEST_F(LevelScenes, RandomVariantsDifferWithTheSeed) {
    const auto a = randomChoices(12345), b = randomChoices(7), c = randomChoices(20261222);
    // Enough groups to make a chance match unlikely: ten groups of three variants allow 3^10 =
    // 59049 different outcomes.
    ASSERT_GE(a.size(), 10u);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.size(), c.size());
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(b, c);
    // Repeating the first seed must give the same list, which shows that the differences above
    // come from the seed alone.
    EXPECT_EQ(a, randomChoices(12345));
}

class RefusedLevel : public LevelScenes {
protected:
    void SetUp() override {
        // The base runs first, so the engine is made and the scenes are installed under the real
        // assets; only what is read later comes from the temporary folder.
        LevelScenes::SetUp();
        dir_ = std::filesystem::temp_directory_path() / ("timberline-refused-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "levels");
        // The target has a size but no position, the one field the error has to name. The
        // temporary stream closes at the end of the statement, so the file is complete before any
        // load.
        std::ofstream(dir_ / "levels" / "5.json") << R"({"level": 5, "targets": [{"size": [1, 1, 0.4]}]})";
        eng::Paths::setAssetsDir(dir_.string());
    }
    void TearDown() override {
        // The engine is gone and the assets directory restored before the folder is deleted.
        LevelScenes::TearDown();
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
};

TEST_F(RefusedLevel, NamesFileElementAndFieldAndGoesBackToTheLevelSelection) {
    // Set up before the load so that it catches the error logged during it.
    eng::LogCapture log;
    load("5");
    // A third frame, after the two in load, leaves room for the change back to the selection.
    engine_->frame(kDt);
    EXPECT_TRUE(log.contains(eng::LogChannel::Error, "5.json: targets[0]: position: missing"));
    // The refusal is logged once, not again on each frame.
    EXPECT_EQ(log.count("5.json"), 1);
    EXPECT_EQ(engine_->scenes().activeSceneName(), "LevelSelection");
    EXPECT_TRUE(content::levelFileRefused()) << "the game plays on, but the run ends with status 1";
    EXPECT_FALSE(engine_->quitRequested());
}

TEST_F(RefusedLevel, EndsTheAppWithoutALevelSelection) {
    // Without LevelSelection in the list there is no scene to go back to, so a refused file has to
    // ask the engine to quit.
    engine_->scenes().setSceneList({"MainMenu", "1", "2", "3", "4", "5"});
    load("5");
    EXPECT_TRUE(content::levelFileRefused());
    EXPECT_TRUE(engine_->quitRequested());
}

TEST_F(LevelScenes, HeadlessLevelsLeaveTheirArtUnmadeUntilSomethingDrawsOrPlaysIt) {
    int textures = 0, pictures = 0;
    for (const char* level : {"1", "10"}) {
        SCOPED_TRACE(level);
        eng::Scene& s = load(level);
        engine_->input().injectPointerDown({270, 600});  // a throw: its whoosh plays, silently
        engine_->run(120, kDt);
        s.forEachObject([&](eng::GameObject& o) {
            if (auto* r = o.getComponent<eng::MeshRenderer>(); r && r->material.mainTexture) {
                // Checked before the call to pixels below, since asking for the pixels is what
                // makes them.
                EXPECT_TRUE(r->material.mainTexture->rgba.empty()) << r->material.mainTexture->name;
                ++textures;
            }
            if (auto* w = o.getComponent<eng::ImageWidget>(); w && w->picture) {
                EXPECT_TRUE(w->picture->rgba.empty()) << w->picture->name;
                ++pictures;
            }
        });
        // Asked for, the art is made once and in full.
        eng::Scene& scene = *engine_->scene();
        for (eng::GameObject* piece : scene.findGameObjectsWithTag(std::string(level) == "1" ? "Target" : "Boss")) {
            const eng::TextureRef& tex = piece->getComponent<eng::MeshRenderer>()->material.mainTexture;
            ASSERT_TRUE(tex);
            // Four bytes a pixel: a 64 by 64 texture would give 16384.
            EXPECT_EQ(tex->pixels().size(), std::size_t(tex->width) * std::size_t(tex->height) * 4);
            // One piece is enough for each level.
            break;
        }
    }
    // Guards against a pass with nothing checked: had no object carried a texture, the checks
    // above would never have run.
    EXPECT_GT(textures, 0);
    EXPECT_GT(pictures, 0);
    // A clip knows its length while its sound is still unmade, even after a throw has played it
    // silently.
    for (const eng::AudioClipRef& clip : {art::swingSound(), art::fireSwingSound()}) {
        EXPECT_FALSE(clip->made()) << clip->name;
        EXPECT_GT(clip->length(), 0.1f) << clip->name;
    }
}

}  // namespace
