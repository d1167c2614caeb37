// One table of what each kind of hit does to the axe, the hit object, the sound, the effect,
// the camera and the score: a change to any value of the resolution fails a row.
#include <gtest/gtest.h>
#include <algorithm>
#include "Fixture.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "game/BossScript.h"
#include "game/MovementScript.h"

using namespace fixture;

namespace {

using ClipList = std::vector<eng::AudioClipRef> AxeController::*;

enum class Depth { Target, Boss, None };

struct HitKind {
    const char* name;
    std::function<void(eng::Scene&)> layout;
    float tiltDegrees;             ///< the axe's world rotation about x after the hit
    Depth depth;                   ///< which offset puts it in front of the hit object
    ClipList axeSound;             ///< played on the axe's own source, or none
    std::vector<ClipList> sounds;  ///< played on "HitSound" objects, in order
    const char* effect;            ///< spawned at the hit point (the wall's: at depth 3)
    bool shakes;                   ///< magnitude 3, roughness 7, no fade-in, 0.8 s fade-out
    bool piecesFly;                ///< pushed up and back towards the camera
    bool stopsMover;               ///< the hit object's MovementScript and slide go
    int score;
};

MovementScript sliding() {
    MovementScript m;
    m.X = true;
    m.moveXVal = 0.5f;
    m.moveTime = 4;
    return m;
}

struct HitKindsTest : LevelTest {
    /// The hit object's pieces, under its root's group.
    std::vector<eng::GameObject*> pieces() {
        std::vector<eng::GameObject*> out;
        scene().forEachObject([&](eng::GameObject& o) {
            if (o.getComponent<eng::Rigidbody>() && o.tag != "Player" && o.transform().parent() &&
                o.transform().parent()->gameObject().name == "Group")
                out.push_back(&o);
        });
        return out;
    }
    std::vector<eng::AudioClipRef> hitSounds() {
        std::vector<eng::AudioClipRef> out;
        scene().forEachObject([&](eng::GameObject& o) {
            if (o.name == "HitSound") out.push_back(o.getComponent<eng::AudioSource>()->clip);
        });
        return out;
    }
};

bool in(const std::vector<eng::AudioClipRef>& list, const eng::AudioClipRef& clip) {
    return clip && std::find(list.begin(), list.end(), clip) != list.end();
}

TEST_F(HitKindsTest, EachKindOfHit) {
    const HitKind kinds[] = {
        {"wood",
         [](eng::Scene& s) {
             content::addWood(s, {{0, 0, kTargetZ}, {3, 1, 0.5f}, 1, 1, sliding()});
         },
         25,
         Depth::Target,
         &AxeController::woodHitSound,
         {},
         "WoodParticles",
         false,
         false,
         false,
         0},
        {"target",
         [](eng::Scene& s) {
             content::addTarget(s, {{0, 0, kTargetZ}, {1.6f, 1.6f, 0.5f}, 2, 2, sliding()});
         },
         25,
         Depth::Target,
         nullptr,
         {&AxeController::targetHitSound},
         "TargetParticles",
         true,
         true,
         true,
         10},
        {"danger",
         [](eng::Scene& s) {
             content::addDanger(s, {{0, 0, kTargetZ}, {1.6f, 1.6f, 0.5f}, 2, 2, sliding()});
         },
         25,
         Depth::Target,
         nullptr,
         {&AxeController::dangerHitSound},
         "TargetParticles",
         true,
         true,
         true,
         0},
        {"boss, standing",
         [](eng::Scene& s) {
             content::addBoss(s, {{0, 0, kTargetZ}, {2.4f, 2.4f, 0.6f}, 2, 2, sliding()}, 3, 1, 4);
         },
         25,
         Depth::Boss,
         nullptr,
         {&AxeController::targetHitSound},
         "TargetParticles",
         false,
         false,
         false,
         0},
        {"boss, defeated",
         [](eng::Scene& s) {
             content::addBoss(s, {{0, 0, kTargetZ}, {2.4f, 2.4f, 0.6f}, 2, 2, sliding()}, 1, 1, 4);
         },
         25,
         Depth::None,
         nullptr,
         {&AxeController::targetHitSound, &AxeController::dangerHitSound},
         "BossParticle",
         false,
         true,
         true,
         0},
        {"wall",
         [](eng::Scene& s) {
             content::addWall(s, {0, 0, kTargetZ}, {4, 4, 1});
         },
         15,
         Depth::None,
         &AxeController::wallHitSound,
         {},
         "WallParticles",
         false,
         false,
         false,
         0},
    };
    for (const HitKind& k : kinds) {
        SCOPED_TRACE(k.name);
        eng::Preferences::shared().deleteAll();
        loadLevel("1", [&](eng::Scene& s) {
            target(s, 4, 5);  // one more target, so no hit here wins the round
            k.layout(s);
        });
        run(0.3);  // the movers are under way
        eng::GameObject* root = nullptr;
        scene().forEachObject([&](eng::GameObject& o) {
            if (!root && o.getComponent<MovementScript>()) root = &o;
        });
        const eng::Vec3 rootBefore = root ? root->transform().position() : eng::Vec3{};
        AxeController* thrown = throwAt(0, 0);
        ASSERT_NE(thrown, nullptr);
        eng::Weak<AxeController> axe = thrown->weakSelf();
        const AxeController tuning = *thrown;  // the template's values
        ASSERT_TRUE(flyUntilHit(axe));
        const eng::Vec3 click = tuning.clickPosition;

        // The axe: tilted and placed in front of what it hit (gone after a boss's defeat).
        if (k.depth != Depth::None || std::string(k.name) == "wall") {
            ASSERT_NE(axe.get(), nullptr);
            EXPECT_LT(eng::angleBetween(axe->transform().rotation(), eng::Quat::euler(k.tiltDegrees, 0, 0)), 0.1f);
        }
        if (k.depth != Depth::None) {
            const float offset = k.depth == Depth::Boss ? tuning.bossOffset : tuning.targetOffset;
            EXPECT_TRUE(near(axe->transform().position(), {click.x, click.y, kTargetZ - offset}, 0.01f));
        } else if (std::string(k.name) != "wall") {
            EXPECT_TRUE(scene().findGameObjectsWithTag("Player").empty());
        }

        // The sound of the kind.
        if (k.axeSound) {
            ASSERT_NE(axe.get(), nullptr);
            EXPECT_TRUE(in(tuning.*k.axeSound, axe->aS->clip));
        }
        const auto played = hitSounds();
        ASSERT_EQ(played.size(), k.sounds.size());
        for (std::size_t i = 0; i < played.size(); ++i) EXPECT_TRUE(in(tuning.*k.sounds[i], played[i])) << i;

        // The effect, where the hit happened.
        eng::GameObject* effect = scene().find(k.effect);
        ASSERT_NE(effect, nullptr) << k.effect;
        const eng::Vec3 at = effect->transform().position();
        if (std::string(k.name) == "wall") {
            EXPECT_EQ(at.z, 3.0f);
        } else if (k.depth == Depth::None) {
            EXPECT_NEAR(at.x, rootBefore.x, 0.6f) << "the boss's burst at its group";
        } else {
            EXPECT_NEAR(at.x, click.x, 0.3f);
            EXPECT_NEAR(at.z, kTargetZ - (k.depth == Depth::Boss ? tuning.bossOffset : tuning.targetOffset), 0.5f);
        }

        // The camera.
        if (k.shakes) {
            ASSERT_EQ(shaker().shakeCount(), 1);
            ASSERT_FALSE(shaker().shakes().empty());
            const auto& s = shaker().shakes().front();
            EXPECT_EQ(s.magnitude, 3.0f);
            EXPECT_EQ(s.roughness, 7.0f);
            EXPECT_EQ(s.fadeIn, 0.0f);
            EXPECT_EQ(s.fadeOut, 0.8f);
        } else {
            EXPECT_EQ(shaker().shakeCount(), 0);
        }

        // The pieces fly up and back towards the camera; the mover stops or goes on.
        frames(3);
        for (eng::GameObject* p : pieces()) {
            if (!p->getComponent<eng::Rigidbody>()->useGravity()) continue;  // the other target
            EXPECT_TRUE(k.piecesFly) << p->name;
            const eng::Vec3 v = p->getComponent<eng::Rigidbody>()->velocity();
            EXPECT_GT(v.y, 0.5f) << p->name;
            EXPECT_LT(v.z, -0.5f) << p->name;
        }
        if (root && std::string(k.name) != "wall") {
            EXPECT_EQ(root->getComponent<MovementScript>() == nullptr, k.stopsMover);
            const eng::Vec3 was = root->transform().position();
            run(0.5);
            EXPECT_EQ(near(root->transform().position(), was), k.stopsMover) << "moving on after the hit";
        }
        EXPECT_EQ(pref("Score"), k.score);
    }
}

}  // namespace
