// Taps into axes: what the round allows, where the axe appears, one axe per frame; the
// blade's wall handling; self destruction of effects.
#include <gtest/gtest.h>
#include "Fixture.h"
#include "engine/physics/Physics.h"
#include "game/BladeProxy.h"
#include "game/DestroySelf.h"

using namespace fixture;

namespace {

// Checks when a tap becomes an axe, where the axe appears and how its blade behaves, in a level
// with three targets placed away from the centre. Taps are injected into the engine's input and
// take effect in the next frame; the tests then compare the axes in the scene with the count left
// on the canvas. The layout set in SetUp stays in force, so load("1") inside a test builds the
// same level anew, and canvas() must be fetched again after it. Effects that remove themselves are
// tested on a plain engine.
struct ThrowInputTest : LevelTest {
    void SetUp() override {
        LevelTest::SetUp();
        loadLevel("1", [](eng::Scene& s) {
            target(s, 3, 5);
            target(s, -3, 5);
            target(s, 3, -5);
        });
    }
};

struct BlockCase {
    const char* name;
    bool ButtonCanvas::*flag;
};

TEST_F(ThrowInputTest, NoThrowWhileOutOfAxesLostOrWon) {
    const BlockCase cases[] = {
        {"axeOver", &ButtonCanvas::axeOver}, {"lose", &ButtonCanvas::lose}, {"win", &ButtonCanvas::win}};
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Reloading gives each case a new canvas, so one flag alone has to block the throw.
        load("1");
        ButtonCanvas& bc = canvas();
        bc.*c.flag = true;
        const int axesLeft = bc.axes;
        EXPECT_EQ(throwAt(0, 0), nullptr);
        EXPECT_TRUE(axes().empty());
        EXPECT_EQ(bc.axes, axesLeft);
    }
}

TEST_F(ThrowInputTest, AxeAppearsOneUnitAheadUnderTheTapLowered) {
    const eng::Vec2 taps[] = {{270, 480}, {40, 900}, {500, 60}};
    for (eng::Vec2 tap : taps) {
        SCOPED_TRACE(tap.x);
        // The level is not reloaded between taps and earlier axes may still be there, so the count
        // is compared with the one just before; the newest axe comes last in hierarchy order.
        const auto before = axes().size();
        tapScreen(tap);
        ASSERT_EQ(axes().size(), before + 1);
        AxeController* axe = axes().back();
        eng::Vec3 w = camera().screenToWorldPoint({tap.x, tap.y, 1});
        const eng::Vec3 spawn{w.x, w.y - 0.6f, w.z};
        EXPECT_TRUE(near(axe->clickPosition, spawn, 1e-5f));
        // The parent is the axe's root, which is what gets placed. A w of exactly 1 means it has
        // no rotation.
        EXPECT_TRUE(near(axe->transform().parent()->position(), spawn, 1e-5f));
        EXPECT_EQ(axe->transform().parent()->rotation().w, 1.0f);
    }
}

TEST_F(ThrowInputTest, APressOutsideThePlayFieldThrowsNothing) {
    // Field pixels of a 540x960 field: the bars of a wider window lie left and right of it.
    struct Case {
        eng::Vec2 at;
        bool throws;
    };
    // The field includes 0 and excludes its size: 539.5 still throws, 540 does not.
    const Case cases[] = {{{0, 0}, true},       {{539.5f, 959.5f}, true}, {{-0.5f, 480}, false}, {{540, 480}, false},
                          {{-300, 480}, false}, {{900, 100}, false},      {{270, -1}, false},    {{270, 960}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        load("1");
        const int axesLeft = canvas().axes;
        tapScreen(c.at);
        EXPECT_EQ(axes().size(), c.throws ? 1u : 0u);
        EXPECT_EQ(canvas().axes, axesLeft - (c.throws ? 1 : 0));
    }
}

TEST_F(ThrowInputTest, OneAxePerFrameAndNoneForAHeldFinger) {
    ButtonCanvas& bc = canvas();
    const int start = bc.axes;
    engine().input().injectPointerDown({100, 200});
    // Two presses reach the same frame, but one axe appears and one is paid for.
    engine().input().injectPointerDown({300, 400});
    frames(1);
    EXPECT_EQ(axes().size(), 1u);
    EXPECT_EQ(bc.axes, start - 1);
    frames(30);  // still held
    EXPECT_EQ(axes().size(), 1u);
    engine().input().injectPointerUp({300, 400});
    frames(1);
    EXPECT_EQ(axes().size(), 1u);
    EXPECT_EQ(bc.axes, start - 1);
}

TEST_F(ThrowInputTest, SolidContactWithAnythingButAWallChangesNothing) {
    auto& block = scene().createObject("Block");
    block.transform().setPosition({0, 0, kTargetZ});
    block.addComponent<eng::BoxCollider>().setSize({3, 3, 1});
    eng::Weak<AxeController> axe = throwAt(0, 0)->weakSelf();
    // Noted before the flight, to show afterwards that the axe was not moved to another parent.
    eng::Transform* root = axe->transform().parent();
    run(1.0);
    ASSERT_NE(axe.get(), nullptr);
    EXPECT_FALSE(axe->hit);
    EXPECT_EQ(axe->transform().parent(), root);
    EXPECT_TRUE(root->child(1)->gameObject().getComponent<eng::BoxCollider>()->isEnabled());
}

TEST_F(ThrowInputTest, BladeDrivesItsBodyOnlyWhileTheAxeFlies) {
    eng::Weak<AxeController> axe = throwAt(0, 0)->weakSelf();
    frames(2);
    auto& blade = axe->transform().parent()->child(1)->gameObject();
    auto* proxy = blade.getComponent<BladeProxy>();
    ASSERT_EQ(proxy->script.get(), axe.get());  // its own axe, not the template's
    EXPECT_NEAR(proxy->rb->velocity().z, axe->moveSpeed, 1e-3f);
    axe->hit = true;
    // A speed of 1 is set by hand after the hit. If the proxy still drove the body, the next frame
    // would put moveSpeed back.
    proxy->rb->setVelocity({0, 0, 1});
    frames(1);
    EXPECT_NEAR(proxy->rb->velocity().z, 1.0f, 1e-3f);
}

TEST(DestroySelfTest, RemovesItsObjectAfterItsLifeline) {
    eng::Engine engine;
    engine.scenes().setSceneList({"A"});
    eng::Scene& s = engine.scenes().createEmptyScene("A");
    for (float lifeline : {0.0f, 2.0f}) {
        SCOPED_TRACE(lifeline);
        auto& obj = s.createObject("Effect");
        obj.addComponent<DestroySelf>().lifeline = lifeline;
        // The reference turns false once the object is destroyed, where a plain pointer would
        // dangle.
        eng::ObjectRef ref = &obj;
        engine.run(1, kDt);  // Start: the lifeline counts from here
        if (lifeline > 0) {
            // For 2 s that is 119 frames after the one with Start: the object is still there after
            // 120 frames in total and goes in the 121st. With a lifeline of 0 it is gone after the
            // first.
            engine.run(framesFor(lifeline) - 1, kDt);
            EXPECT_TRUE(ref);
            engine.run(1, kDt);
        }
        EXPECT_FALSE(ref);
    }
}

}  // namespace
