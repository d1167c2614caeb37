// The throwables: each kind unlocked by a star total, the choice kept in the store (and
// dropped when its stars are gone), and a kind that changes the throw's look and sound only.
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include "content/AxeKinds.h"
#include "content/AxeTemplate.h"
#include "content/Scenes.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Preferences.h"
#include "engine/render/MeshRenderer.h"
#include "game/AxeController.h"
#include "game/GameController.h"
#include "screens/SavedProgress.h"
#include "support/FreshProcess.h"

namespace {

// Later tests lean on this order: kinds[1] needs more stars than kinds[0], so at least one, and
// "one star short" of it is never negative.
TEST(AxeKinds, SixOrMoreKindsEachUnlockedByAStarTotalInRisingOrder) {
    const auto& kinds = content::axeKinds();
    ASSERT_GE(kinds.size(), 6u);
    EXPECT_EQ(kinds.front().starsToUnlock, 0) << "the woodsman's axe from the start";
    std::set<std::string> ids;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        ids.insert(kinds[i].id);
        if (i > 0) {
            EXPECT_GT(kinds[i].starsToUnlock, kinds[i - 1].starsToUnlock) << kinds[i].id;
        }
        // 100 levels with three stars each give 300, so a higher total could never be reached.
        EXPECT_LE(kinds[i].starsToUnlock, 300) << kinds[i].id << ": within reach of 100 levels";
    }
    // The set drops duplicates, so equal sizes mean that every id is unique.
    EXPECT_EQ(ids.size(), kinds.size());
}

TEST(AxeKinds, UnlockAndChoiceRules) {
    const auto& kinds = content::axeKinds();
    const int second = kinds[1].starsToUnlock;
    struct Case {
        int stored, stars, chosen;
    };
    // The stored number is an index into the kinds, and whatever cannot be used falls back to 0.
    // With six kinds a stored 5 is the last valid one and a stored 6 is already out of range.
    const Case cases[] = {
        {0, 0, 0},
        {1, second, 1},               // exactly the total
        {1, second - 1, 0},           // one star short: the woodsman's
        {int(kinds.size()), 300, 0},  // no such kind
        {-3, 300, 0},
        {int(kinds.size()) - 1, 300, int(kinds.size()) - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored << ", " << c.stars << " stars");
        EXPECT_EQ(content::chosenAxe(c.stored, c.stars), c.chosen);
    }
    EXPECT_TRUE(content::axeUnlocked(kinds[1], second));
    EXPECT_FALSE(content::axeUnlocked(kinds[1], second - 1));
}

/// What of an axe template decides how the throw flies and what it hits.
struct Physics {
    float moveSpeed, rotSpeed, scaleSpeed, targetOffset, bossOffset;
    eng::Vec3 bladeBox, bladeAt;
    // Exact comparison of floats is right here: both sides come from the same template maker, so a
    // difference of any size means that the dressing touched a value.
    bool operator==(const Physics& o) const {
        auto same = [](eng::Vec3 a, eng::Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
        return moveSpeed == o.moveSpeed && rotSpeed == o.rotSpeed && scaleSpeed == o.scaleSpeed &&
               targetOffset == o.targetOffset && bossOffset == o.bossOffset && same(bladeBox, o.bladeBox) &&
               same(bladeAt, o.bladeAt);
    }
};

// Relies on the template's layout: child 0 is the axe that dressAxe changes, child 1 the blade
// with the collider. Reordering them in makeAxeTemplate breaks this function and the test below.
Physics physicsOf(eng::Template& t) {
    auto& axe = *t.root().getComponentInChildren<AxeController>(true);
    eng::GameObject& blade = t.root().transform().child(1)->gameObject();
    return {axe.moveSpeed,
            axe.rotSpeed,
            axe.scaleSpeed,
            axe.targetOffset,
            axe.bossOffset,
            blade.getComponent<eng::BoxCollider>()->size(),
            blade.transform().localPosition()};
}

TEST(AxeKinds, AKindChangesTheLookAndTheSoundNeverThePhysics) {
    const auto& kinds = content::axeKinds();
    eng::TemplateRef plain = content::makeAxeTemplate();
    // Taken from a template that was never dressed, as the measure for every kind.
    const Physics base = physicsOf(*plain);
    std::set<std::string> heads;
    std::set<std::string> swings;
    for (const content::AxeKind& kind : kinds) {
        SCOPED_TRACE(kind.id);
        // A new template for each kind, because dressAxe changes the one it is given and a shared
        // one would carry over the last kind's look.
        eng::TemplateRef t = content::makeAxeTemplate();
        content::dressAxe(*t, kind);
        EXPECT_TRUE(physicsOf(*t) == base);
        eng::GameObject& axe = t->root().transform().child(0)->gameObject();
        // Exactly one renderer after dressing: a kind must not leave a second mesh on the axe
        // itself.
        EXPECT_EQ(axe.getComponents<eng::MeshRenderer>().size(), 1u);
        heads.insert(axe.transform().find("Head")->gameObject().getComponent<eng::MeshRenderer>()->mesh->name);
        swings.insert(axe.getComponent<AxeController>()->swing->name);
        EXPECT_GT(axe.getComponent<AxeController>()->swing->length(), 0.2f);
        EXPECT_NE(content::axePictureOf(kind), nullptr);
    }
    EXPECT_EQ(heads.size(), kinds.size()) << "each kind its own head";
    // Allows a single pair of kinds to share a sound: six kinds need at least five.
    EXPECT_GE(swings.size(), kinds.size() - 1) << "and (nearly) its own whoosh";
}

TEST(AxeKinds, TheLevelThrowsTheChosenKind) {
    testsupport::FreshProcess process;
    // A fatal failure inside start() would only leave start(); the wrapper makes it end this test
    // too.
    ASSERT_NO_FATAL_FAILURE(process.start("timberline-axes"));
    const auto& kinds = content::axeKinds();
    // Three stars on each of four levels make 12. The check below fails if the second kind ever
    // comes to cost more than that.
    for (int n = 1; n <= 4; ++n) eng::Preferences::shared().setInt(SavedProgress::starsKey(n), 3);
    ASSERT_GE(SavedProgress::totalStars(), kinds[1].starsToUnlock);
    // Chosen before the engine exists, so the level has to pick the kind up from the store.
    SavedProgress::setAxeChoice(1);
    {
        // The engine lives only in this block and is gone before the stars are taken away below.
        eng::Engine engine;
        content::installScenes(engine);
        engine.scenes().loadScene("1");
        engine.frame(1.0f / 60);
        engine.frame(1.0f / 60);
        auto* controller =
            engine.scene()->findWithTag("ButtonCanvas") ? engine.scene()->find("GameController") : nullptr;
        ASSERT_NE(controller, nullptr);
        eng::TemplateRef axe = controller->getComponent<GameController>()->axe;
        // Compares the pointers, so swingSoundOf has to hand out the same sound object for a kind
        // each time it is asked.
        EXPECT_EQ(axe->root().getComponentInChildren<AxeController>(true)->swing, content::swingSoundOf(kinds[1]));
    }
    // Fewer stars than the choice asks for (a reset): the woodsman's axe again.
    for (int n = 1; n <= 4; ++n) eng::Preferences::shared().setInt(SavedProgress::starsKey(n), 0);
    // The choice itself is not touched, only the stars. Comparing addresses works because
    // currentAxe returns a reference into the table of axeKinds().
    EXPECT_EQ(&content::currentAxe(), &kinds[0]);
    process.end();
}

}  // namespace
