// The test level built in code plays: its targets can be cleared, its boss defeated.
#include <gtest/gtest.h>
#include "Fixture.h"
#include "game/BossScript.h"

using namespace fixture;

namespace {

struct TestLevelTest : LevelTest {
    void SetUp() override {
        LevelTest::SetUp();
        engine().scenes().setBuilder([](eng::Scene& s) {
            if (s.name() != "MainMenu" && s.name() != "LevelSelection") content::buildTestLevel(s, std::stoi(s.name()));
            return true;
        });
    }
    float axeSpeed() {
        eng::GameObject* controller = scene().find("GameController");
        return controller->getComponent<GameController>()
            ->axe->root()
            .getComponentInChildren<AxeController>(true)
            ->moveSpeed;
    }
    /// Where the blade should fly to hit the group of a root now.
    static eng::Vec3 groupCentre(eng::GameObject& root) { return root.transform().child(0)->position(); }
};

TEST_F(TestLevelTest, TargetLevelIsClearedByAimedThrows) {
    load("1");
    ButtonCanvas& bc = canvas();
    EXPECT_EQ(bc.axes, 5);
    EXPECT_NE(scene().findWithTag("Wood"), nullptr);
    EXPECT_NE(scene().findWithTag("Danger"), nullptr);
    EXPECT_NE(scene().findWithTag("Wall"), nullptr);
    // Aim at the group, leading a sliding one by where it will be when the axe arrives.
    while (!bc.win && bc.axes > 0) {
        auto roots = scene().findGameObjectsWithTag("TargetParent");
        ASSERT_FALSE(roots.empty());
        eng::GameObject& root = *roots.front();
        const eng::Vec3 now = groupCentre(root);
        run(0.1);
        const eng::Vec3 later = groupCentre(root);
        const eng::Vec3 velocity = (later - now) * 10.0f;
        const float arrival = (now.z - 1.0f) / axeSpeed() + 0.05f;
        const eng::Vec3 aim = later + velocity * arrival;
        eng::Weak<AxeController> axe = throwAt(aim.x, aim.y)->weakSelf();
        ASSERT_TRUE(flyUntilHit(axe));
        frames(2);
    }
    EXPECT_TRUE(bc.win);
    EXPECT_FALSE(bc.lose);
    EXPECT_EQ(pref("Score"), 30);
}

TEST_F(TestLevelTest, BossLevelFallsToThreeHits) {
    load("5");
    ButtonCanvas& bc = canvas();
    EXPECT_EQ(bc.axes, 6);
    eng::GameObject* boss = scene().findWithTag("BossParent");
    ASSERT_NE(boss, nullptr);
    for (int hit = 0; hit < 3; ++hit) {
        eng::Weak<AxeController> axe = throwAt(groupCentre(*boss).x, groupCentre(*boss).y)->weakSelf();
        ASSERT_TRUE(flyUntilHit(axe));
        frames(1);
    }
    EXPECT_LE(boss->getComponent<BossScript>()->health, 0);
    frames(1);
    EXPECT_TRUE(bc.win);
}

}  // namespace
