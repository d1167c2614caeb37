// The axe's flight and what its hits mean, driven by taps and real contacts.
#include <gtest/gtest.h>
#include "Fixture.h"
#include "engine/anim/Tween.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "game/BladeProxy.h"
#include "game/BossScript.h"
#include "game/MovementScript.h"

using namespace fixture;
using content::ElementSpec;

namespace {

// Walks from the root to its first child, the group, and returns that group's children. A hit can
// hang the axe under the same root, so tests that compare pieces before and after a hit take this
// list before the throw.
std::vector<eng::GameObject*> piecesOf(eng::GameObject& root) {
    std::vector<eng::GameObject*> out;
    for (eng::Transform* p : root.transform().child(0)->children()) out.push_back(&p->gameObject());
    return out;
}

// Dereferences without a check, so it is only for objects that carry a Rigidbody, as the pieces
// do.
eng::Rigidbody& bodyOf(eng::GameObject& o) {
    return *o.getComponent<eng::Rigidbody>();
}

// The blade is the second child of the object that also holds the axe. That is true until a wall
// hit, which makes the axe a child of the blade, so a test that needs the blade after such a hit
// must fetch it first.
eng::GameObject& bladeOf(AxeController& axe) {
    return axe.transform().parent()->child(1)->gameObject();
}

struct AxeFlightTest : LevelTest {};

TEST_F(AxeFlightTest, TheTemplateHoldsTheStartingScaleSoTheFirstFrameShowsIt) {
    // Reads the template directly, with no scene and no frame run, so the 8 has to be stored in
    // the template and cannot come from the controller's start.
    eng::TemplateRef axe = content::makeAxeTemplate();
    auto* controller = axe->root().getComponentInChildren<AxeController>(true);
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(near(controller->transform().localScale(), {8, 8, 8}));
}

TEST_F(AxeFlightTest, NewAxeStartsAtScaleEightAndShrinksTowardsRest) {
    loadLevel("1", [](eng::Scene& s) { target(s, 3, 5); });
    // The throw passes far from the target at (3, 5), so no hit interrupts the shrinking during
    // the frames below.
    eng::Weak<AxeController> axe = throwAt(-2, -4)->weakSelf();
    frames(1);  // its first frame: start at 8, then one flight step
    const float first = axe->transform().localScale().x;
    // One step closes 7/60 of the gap to the resting scale of 0.9: 8 - 7.1 * 7 / 60 = 7.1717.
    EXPECT_NEAR(first, 8.0f + (0.9f - 8.0f) * (7.0f / 60.0f), 1e-4f);
    float previous = first;
    // Each step removes a fraction of the gap that is left, so the scale falls on every frame yet
    // stays above 0.9. Both comparisons can therefore be strict.
    for (int i = 0; i < 20; ++i) {
        frames(1);
        const float now = axe->transform().localScale().x;
        EXPECT_LT(now, previous);
        EXPECT_GT(now, 0.9f);
        previous = now;
    }
}

TEST_F(AxeFlightTest, FlightIsAlongWorldForwardWithTheSpin) {
    loadLevel("1", [](eng::Scene& s) { target(s, 3, 5); });
    AxeController* axe = throwAt(0, 0);
    ASSERT_NE(axe, nullptr);
    const eng::Vec3 start = axe->clickPosition;
    run(0.5);
    const eng::Vec3 now = axe->transform().position();
    EXPECT_NEAR(now.x, start.x, 1e-3f);
    EXPECT_NEAR(now.y, start.y, 1e-3f);
    // Half a second at full speed would cover 0.5 * moveSpeed. The check asks for 0.4 * 0.8 = 0.32
    // of moveSpeed, so it proves forward travel without fixing the exact distance.
    EXPECT_GT(now.z, start.z + 0.4f * axe->moveSpeed * 0.8f);
    EXPECT_GT(eng::angleBetween(axe->transform().rotation(), eng::Quat::identity()), 1.0f);
}

struct ScaleCase {
    const char* name;
    std::function<void(eng::Scene&)> layout;
    // True when the axe keeps the scale it had reached in flight, false when the hit sets it to
    // exactly 1.
    bool keepsScale;
};

TEST_F(AxeFlightTest, HitScaleByWhatWasHit) {
    const ScaleCase cases[] = {
        {"wood",
         [](eng::Scene& s) {
             target(s, 3, 5);
             content::addWood(s, {{0, 0, kTargetZ}, {3, 1, 0.5f}, 1, 1, {}});
         },
         true},
        {"target", [](eng::Scene& s) { target(s, 0, 0); }, false},
        {"boss",
         [](eng::Scene& s) {
             content::addBoss(s, {{0, 0, kTargetZ}, {2, 2, 0.6f}, 2, 2, {}}, 3, 1, 4);
         },
         false},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        loadLevel("1", c.layout);
        eng::Weak<AxeController> axe = throwAt(0, 0)->weakSelf();
        float before = 0;
        ASSERT_TRUE(runUntil([&] {
            // The condition runs before each frame, so this keeps the scale from the end of the
            // last frame before the hit. The hit frame may shrink the axe once more, by 7/60 of
            // its gap to 0.9; the 0.2 allowed below covers that for scales up to about 2.6.
            if (!axe->hit) before = axe->transform().localScale().x;
            return axe->hit;
        }));
        const float after = axe->transform().localScale().x;
        if (c.keepsScale) {
            EXPECT_GT(after, 0.9f);
            EXPECT_NE(after, 1.0f);
            EXPECT_NEAR(after, before, 0.2f);  // at most one more frame of shrinking
        } else {
            EXPECT_EQ(after, 1.0f);
        }
    }
}

TEST_F(AxeFlightTest, TargetHitScoresOnceShattersAndShakes) {
    eng::LogCapture log;
    loadLevel("1", [](eng::Scene& s) {
        target(s, 0, 0);
        target(s, 3, 5);
    });
    // Relies on the front entry being the target at (0, 0), which the layout adds first.
    eng::GameObject* root = scene().findGameObjectsWithTag("TargetParent").front();
    auto pieces = piecesOf(*root);
    eng::Weak<AxeController> axe = throwAt(0, 0)->weakSelf();
    ASSERT_TRUE(flyUntilHit(axe));
    // The blade arrives at the centre, where the four pieces meet, so it can touch several of
    // them. Two more frames give further contacts the chance to count again before the totals are
    // checked.
    frames(2);

    EXPECT_EQ(pref("Score"), 10);
    EXPECT_EQ(log.count("TargetHit"), 1);
    EXPECT_EQ(shaker().shakeCount(), 1);
    EXPECT_EQ(root->tag, "Untagged");
    for (eng::GameObject* p : pieces) {
        EXPECT_EQ(p->tag, "Untagged");
        EXPECT_TRUE(bodyOf(*p).useGravity());
        EXPECT_EQ(bodyOf(*p).constraints(), eng::RigidbodyConstraints::None);
    }
    // Stuck in front of the target, at the tapped x and y, under the target's root.
    EXPECT_TRUE(
        near(axe->transform().position(), {axe->clickPosition.x, axe->clickPosition.y, kTargetZ - axe->targetOffset}));
    EXPECT_TRUE(axe->transform().isChildOf(root->transform()));
    EXPECT_FALSE(bladeOf(*axe.get()).getComponent<eng::BoxCollider>()->isEnabled());
    // The pieces fly off and are gone 5 s after the hit; the axe stays.
    run(5.1);
    for (eng::GameObject* p : piecesOf(*root)) EXPECT_TRUE(p->destroyed());
    EXPECT_NE(axe.get(), nullptr);
}

TEST_F(AxeFlightTest, NoScoreOnALevelCompletedBeforeWhichMeansExactlyOne) {
    struct Case {
        int stored;  ///< the level's completion value
        int score;
    };
    // Only a stored 1 withholds the points. The rows with 2 and -1 would fail if the level were
    // judged completed by any nonzero or any positive value.
    for (const Case c : {Case{1, 0}, Case{0, 10}, Case{2, 10}, Case{-1, 10}}) {
        SCOPED_TRACE(c.stored);
        // The store is made anew once per test, not per case, so without this the points of an
        // earlier case would still be in Score when the next one is checked.
        eng::Preferences::shared().deleteAll();
        setPref("1", c.stored);
        loadLevel("1", [](eng::Scene& s) {
            target(s, 0, 0);
            target(s, 3, 5);
        });
        eng::Weak<AxeController> axe = throwAt(0, 0)->weakSelf();
        ASSERT_TRUE(flyUntilHit(axe));
        EXPECT_EQ(pref("Score"), c.score);
        // The hit target loses its tag whatever the stored value was, so one of the two is left. A
        // completed level withholds the points but not the hit.
        EXPECT_EQ(scene().findGameObjectsWithTag("TargetParent").size(), 1u);
    }
}

TEST_F(AxeFlightTest, DangerHitLosesShakesAndShatters) {
    eng::LogCapture log;
    loadLevel("1", [](eng::Scene& s) {
        target(s, 3, 5);
        content::addDanger(s, {{0, 0, kTargetZ}, {1.2f, 1.2f, 0.5f}, 2, 2, {}});
    });
    eng::GameObject* danger = scene().findWithTag("Danger");
    // The tagged object is a piece, so its root is two levels up, past the group.
    eng::GameObject& dangerRoot = danger->transform().parent()->parent()->gameObject();
    auto pieces = piecesOf(dangerRoot);
    eng::Weak<AxeController> axe = throwAt(0, 0)->weakSelf();
    ASSERT_TRUE(flyUntilHit(axe));
    EXPECT_TRUE(canvas().lose);
    EXPECT_EQ(pref("Score"), 0);
    EXPECT_EQ(log.count("DangertHit"), 1);
    EXPECT_EQ(shaker().shakeCount(), 1);
    for (eng::GameObject* p : pieces) {
        EXPECT_EQ(p->tag, "Untagged");
        EXPECT_TRUE(bodyOf(*p).useGravity());
        EXPECT_EQ(p->getComponent<eng::MeshRenderer>()->material.mainTexture, axe->postHitDangerTex);
    }
    // The hit itself sets the lose flag; the panel is expected only after the canvas has had
    // another frame.
    frames(1);
    EXPECT_TRUE(canvas().losePanel->activeSelf());
}

TEST_F(AxeFlightTest, TextureSwapFollowsEachPiecesTag) {
    loadLevel("1", [](eng::Scene& s) {
        eng::GameObject& root = target(s, 0, 0);
        target(s, 3, 5);
        // The pieces away from the blade's path are danger pieces of the same group.
        auto& group = *root.transform().child(0);
        // Pieces 0 and 1 form the lower row, 2 and 3 the upper one. Each is 1.6 / 2 = 0.8 high, so
        // the throw at y = -0.4 goes through the middle of the lower row.
        group.child(2)->gameObject().tag = "Danger";
        group.child(3)->gameObject().tag = "Danger";
    });
    eng::GameObject* root = scene().findGameObjectsWithTag("TargetParent").front();
    auto pieces = piecesOf(*root);
    // The lower pieces are tagged "Target": hit the lower half.
    eng::Weak<AxeController> axe = throwAt(0, -0.4f)->weakSelf();
    ASSERT_TRUE(flyUntilHit(axe));
    // Ten points show that the hit was judged by the touched piece, although the same group also
    // holds danger pieces.
    EXPECT_EQ(pref("Score"), 10);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& tex = pieces[i]->getComponent<eng::MeshRenderer>()->material.mainTexture;
        // Each piece takes the texture for its own tag, not the one for the kind of hit that broke
        // the group.
        EXPECT_EQ(tex, i >= 2 ? axe->postHitDangerTex : axe->postHitTex);
    }
}

TEST_F(AxeFlightTest, PlayerPiecesAreLeftAlone) {
    loadLevel("1", [](eng::Scene& s) {
        eng::GameObject& root = target(s, 0, 0);
        target(s, 3, 5);
        // Axes and blades carry the Player tag, so this child stands in for an axe stuck among the
        // pieces. Shattering the group has to skip it.
        auto& stuck = root.transform().child(0)->child(3)->gameObject();
        stuck.tag = "Player";
    });
    eng::GameObject* root = scene().findGameObjectsWithTag("TargetParent").front();
    eng::GameObject& stuck = *piecesOf(*root)[3];
    eng::Weak<AxeController> axe = throwAt(-0.4f, -0.4f)->weakSelf();
    ASSERT_TRUE(flyUntilHit(axe));
    frames(10);
    EXPECT_EQ(stuck.tag, "Player");
    EXPECT_FALSE(bodyOf(stuck).useGravity());
    EXPECT_EQ(bodyOf(stuck).constraints(), eng::RigidbodyConstraints::FreezeAll);
    EXPECT_TRUE(near(bodyOf(stuck).velocity(), {}));
    // Six seconds is past the 5 s after which loose pieces are removed, so surviving shows that no
    // removal was scheduled for this one.
    run(6);
    EXPECT_FALSE(stuck.destroyed());
}

struct BossCase {
    float health;
    float damage;
    std::vector<float> healthAfterHits;  // the last one defeats
};

TEST_F(AxeFlightTest, BossFallsOnTheHitThatTakesItsLastHealth) {
    // Each hit takes the damage off the health, and defeat comes at zero or below. The second row
    // steps over zero, 2.5 - 3 * 1 = -0.5, so a test for exactly zero would miss the defeat. The
    // value is not clamped either.
    const BossCase cases[] = {{3, 1, {2, 1, 0}}, {2.5f, 1, {1.5f, 0.5f, -0.5f}}};
    for (const BossCase& c : cases) {
        SCOPED_TRACE(c.health);
        loadLevel("5", [c](eng::Scene& s) {
            content::addBoss(s, {{0, 0, kTargetZ}, {2.4f, 2.4f, 0.6f}, 2, 2, {}}, c.health, c.damage, 4);
        });
        eng::GameObject* boss = scene().findWithTag("BossParent");
        auto pieces = piecesOf(*boss);
        auto& record = *boss->getComponent<BossScript>();
        eng::Slider& slider = *canvas().bossSlider.get();
        // All three throws land on the boss's face, which spans -1.2 to 1.2 in x, each at a place
        // of its own.
        const float xs[] = {-0.6f, 0.6f, 0.0f};
        // Weak handles, because the defeating hit also removes the axes stuck by earlier hits, and
        // each handle must then read null.
        std::vector<eng::Weak<AxeController>> thrown;
        for (std::size_t hit = 0; hit < c.healthAfterHits.size(); ++hit) {
            SCOPED_TRACE(hit);
            thrown.push_back(throwAt(xs[hit], 0.3f)->weakSelf());
            // Also true for an axe that no longer exists, as after the defeating blow, so the
            // handle is followed below only while the boss still stands.
            ASSERT_TRUE(flyUntilHit(thrown.back()));
            EXPECT_FLOAT_EQ(record.health, c.healthAfterHits[hit]);
            const bool last = hit + 1 == c.healthAfterHits.size();
            EXPECT_EQ(slider.gameObject().activeSelf(), !last);
            if (!last) {
                // The slider holds the health itself, not a fraction of the maximum: after the
                // first hit on a boss with 3 health it reads 2.
                EXPECT_FLOAT_EQ(slider.value(), record.health);
                EXPECT_EQ(boss->tag, "BossParent");
                EXPECT_EQ(thrown.back()->transform().localScale().x, 1.0f);
            }
        }
        frames(1);
        // Defeat: every axe and every blade is gone, the pieces fall without a texture swap.
        EXPECT_TRUE(scene().findGameObjectsWithTag("Player").empty());
        for (auto& a : thrown) EXPECT_EQ(a.get(), nullptr);
        EXPECT_EQ(boss->tag, "Untagged");
        for (eng::GameObject* p : pieces) {
            EXPECT_TRUE(bodyOf(*p).useGravity());
            EXPECT_EQ(p->getComponent<eng::MeshRenderer>()->material.mainTexture, nullptr);
        }
        EXPECT_EQ(pref("Score"), 0);
        EXPECT_EQ(shaker().shakeCount(), 0);
    }
}

TEST_F(AxeFlightTest, BossLevelAxesShowFireAndPlayTheFireSwing) {
    // Boss and target both stand at (3, 5), away from the throw, so the fire depends on a boss
    // being in the level and not on hitting one.
    for (bool bossLevel : {false, true}) {
        SCOPED_TRACE(bossLevel);
        loadLevel("1", [bossLevel](eng::Scene& s) {
            if (bossLevel)
                content::addBoss(s, {{3, 5, kTargetZ}, {1, 1, 0.5f}, 1, 1, {}}, 3, 1, 4);
            else
                target(s, 3, 5);
        });
        AxeController* axe = throwAt(-2, -4);
        frames(1);
        // A fixed path, three first children down from the axe. A change to the hierarchy in the
        // axe template breaks this lookup.
        eng::GameObject& fire = axe->transform().child(0)->child(0)->child(0)->gameObject();
        EXPECT_EQ(fire.activeSelf(), bossLevel);
        EXPECT_EQ(axe->aS->clip, bossLevel ? axe->fireSwing : axe->swing);
        EXPECT_EQ(axe->aS->playCount(), 1);
    }
}

TEST_F(AxeFlightTest, WallDropsTheAxeUnderItsBlade) {
    loadLevel("1", [](eng::Scene& s) {
        target(s, 3, 5);
        content::addWall(s, {0, 0, kTargetZ}, {4, 4, 1});
    });
    eng::Weak<AxeController> axe = throwAt(0.5f, 1.0f)->weakSelf();
    eng::GameObject& blade = bladeOf(*axe.get());
    ASSERT_TRUE(flyUntilHit(axe));
    EXPECT_EQ(axe->transform().parent(), &blade.transform());
    EXPECT_TRUE(near(axe->transform().localPosition(), {0, -0.5f, -0.3f}));
    EXPECT_LT(eng::angleBetween(axe->transform().rotation(), eng::Quat::euler(15, 0, 0)), 0.1f);
    EXPECT_TRUE(near(axe->rb->velocity(), {}));
    EXPECT_TRUE(axe->rb->useGravity());
    EXPECT_FALSE(blade.getComponent<eng::BoxCollider>()->isEnabled());
    // The wall effect at the blade's x and y, at world depth 3.
    eng::GameObject* effect = scene().find("WallParticles");
    ASSERT_NE(effect, nullptr);
    const eng::Vec3 b = blade.transform().position();
    EXPECT_NEAR(effect->transform().position().x, b.x, 0.05f);
    EXPECT_NEAR(effect->transform().position().y, b.y, 0.5f);
    EXPECT_EQ(effect->transform().position().z, 3.0f);
    EXPECT_EQ(pref("Score"), 0);
    // Gone 3 s after the contact; the blade and the root stay.
    run(2.9);
    EXPECT_NE(axe.get(), nullptr);
    // The checks fall at 2.9 s and 2.9 + 0.2 = 3.1 s after the hit, so they bracket the 3 s limit
    // by 0.1 s on either side.
    run(0.2);
    EXPECT_EQ(axe.get(), nullptr);
    EXPECT_FALSE(blade.destroyed());
}

TEST_F(AxeFlightTest, WallContactOfAnAxeAlreadyHitChangesNothing) {
    loadLevel("1", [](eng::Scene& s) {
        target(s, 3, 5);
        content::addWall(s, {0, 0, kTargetZ}, {4, 4, 1});
    });
    AxeController* axe = throwAt(0, 0);
    // Lets the axe start and play its swing, so the play count taken below already includes that
    // sound and a rise could only come from the wall contact.
    frames(1);
    axe->hit = true;  // as after a hit elsewhere
    eng::GameObject wall("Wall");
    wall.tag = "Wall";
    const int plays = axe->aS->playCount();
    // Calls the contact handler directly with a loose wall object, so the outcome rests on the hit
    // flag and not on when physics reports a contact.
    axe->ProxyOnCollisionEnter(wall, bladeOf(*axe).transform());
    EXPECT_EQ(axe->aS->playCount(), plays);
    EXPECT_FALSE(axe->rb->useGravity());
    EXPECT_EQ(scene().find("WallParticles"), nullptr);
}

TEST_F(AxeFlightTest, WoodHoldsTheAxeAndItsBladeColliderGoesOffAfterAFrameOrThree) {
    eng::LogCapture log;
    loadLevel("1", [](eng::Scene& s) {
        target(s, 3, 5);
        content::addWood(s, {{0, 0, kTargetZ}, {3, 1, 0.5f}, 1, 1, {}});
    });
    eng::GameObject* plank = scene().findWithTag("Wood");
    eng::Weak<AxeController> axe = throwAt(0, 0)->weakSelf();
    eng::BoxCollider& collider = *bladeOf(*axe.get()).getComponent<eng::BoxCollider>();
    ASSERT_TRUE(flyUntilHit(axe));
    EXPECT_EQ(log.count("Wood"), 1);
    // In wood the blade turns into a trigger instead of going off at once. Those few frames are
    // what let a target just behind the wood still be hit, as the next test does; switching the
    // collider off with the hit would lose that.
    EXPECT_TRUE(collider.isTrigger());
    EXPECT_TRUE(collider.isEnabled());
    // The object that holds axe and blade now hangs under the plank's own group, which is why
    // moving the wood's root below carries the axe along.
    EXPECT_EQ(axe->transform().parent()->parent(), plank->transform().parent());
    frames(2);  // 0.033 s
    EXPECT_TRUE(collider.isEnabled());
    frames(1);  // 0.05 s
    EXPECT_FALSE(collider.isEnabled());
    // Stuck: it moves with the wood.
    eng::Transform& woodRoot = *plank->transform().parent()->parent();
    const eng::Vec3 at = axe->transform().position();
    woodRoot.setPosition(woodRoot.position() + eng::Vec3{1, 0, 0});
    EXPECT_TRUE(near(axe->transform().position(), at + eng::Vec3{1, 0, 0}));
    EXPECT_EQ(pref("Score"), 0);
}

TEST_F(AxeFlightTest, SecondWoodIgnoredButATargetBehindTheWoodCounts) {
    eng::LogCapture log;
    loadLevel("1", [](eng::Scene& s) {
        target(s, 3, 5);
        // Thin wood, then more wood just behind, then a target right behind that.
        content::addWood(s, {{0, 0, kTargetZ}, {3, 1, 0.3f}, 1, 1, {}});
        // In z the first plank spans 11.85 to 12.15, this one 12.25 to 12.45 and the target 12.45
        // to 12.95, so all three lie within 1.1 of depth.
        content::addWood(s, {{0, 0, kTargetZ + 0.35f}, {3, 1, 0.2f}, 1, 1, {}});
        target(s, 0, 0, kTargetZ + 0.7f);
    });
    eng::Weak<AxeController> axe = throwAt(0, 0)->weakSelf();
    ASSERT_TRUE(flyUntilHit(axe));
    // The first wood has already set the hit flag; the blade, still an active trigger, meets the
    // rest during these frames. More wood is ignored on an axe already hit, while a target still
    // scores.
    frames(3);
    EXPECT_EQ(log.count("Wood"), 1);
    EXPECT_EQ(log.count("TargetHit"), 1);
    EXPECT_EQ(pref("Score"), 10);
}

struct MoverCase {
    // Set on the mover before the level is built. When true, the hit leaves both the script and
    // its Tween on the root.
    bool dontDestroy;
    bool keepsMoving;
};

TEST_F(AxeFlightTest, HitStopsTheMoverUnlessItIsKept) {
    for (MoverCase c : {MoverCase{false, false}, MoverCase{true, true}}) {
        SCOPED_TRACE(c.dontDestroy);
        loadLevel("1", [c](eng::Scene& s) {
            MovementScript m;
            m.rotate = true;
            m.rotVal = {20, 20};
            m.X = true;
            m.moveXVal = 0.5f;
            m.moveTime = 4;
            m.dontDestroy = c.dontDestroy;
            content::addTarget(s, {{0, 0, kTargetZ}, {2, 2, 0.5f}, 2, 2, m});
            target(s, 3, 5);
        });
        eng::GameObject* root = scene().findGameObjectsWithTag("TargetParent").front();
        eng::Weak<AxeController> axe = throwAt(0, 0)->weakSelf();
        ASSERT_TRUE(flyUntilHit(axe));
        frames(1);
        EXPECT_EQ(root->getComponent<MovementScript>() != nullptr, c.keepsMoving);
        EXPECT_EQ(root->getComponent<eng::Tween>() != nullptr, c.keepsMoving);
        // Sampled a frame after the hit, so movement within the hit frame itself is not counted.
        const eng::Vec3 p = root->transform().position();
        const eng::Quat r = root->transform().rotation();
        run(0.5);
        // Either a shift or a turn counts as motion, since this mover slides and rotates. A
        // stopped mover must do neither, so a leftover Tween or a script still turning fails the
        // first case.
        const bool moved = eng::distance(p, root->transform().position()) > 1e-3f ||
                           eng::angleBetween(r, root->transform().rotation()) > 0.1f;
        EXPECT_EQ(moved, c.keepsMoving);
    }
}

TEST_F(AxeFlightTest, HitSoundOutlivesTheAxe) {
    loadLevel("1", [](eng::Scene& s) {
        target(s, 0, 0);
        target(s, 3, 5);
    });
    eng::Weak<AxeController> axe = throwAt(0, 0)->weakSelf();
    ASSERT_TRUE(flyUntilHit(axe));
    eng::GameObject* sound = scene().find("HitSound");
    ASSERT_NE(sound, nullptr);
    auto* source = sound->getComponent<eng::AudioSource>();
    ASSERT_NE(source->clip, nullptr);
    // Either of the first two target clips may have been picked. The fixture's seed makes the
    // choice repeatable, but the test does not depend on which one it is.
    EXPECT_TRUE(source->clip == axe->targetHitSound[0] || source->clip == axe->targetHitSound[1]);
    EXPECT_TRUE(source->isPlaying());
    // A reference that can be tested after the object is gone. The plain pointers sound and source
    // must not be used once the run below has removed the object.
    eng::ObjectRef ref = sound;
    // The clip's length is read before the run begins. The extra 0.05 s is three frames in which
    // the removal can happen.
    run(source->clip->length() + 0.05);
    EXPECT_FALSE(ref);
}

}  // namespace
