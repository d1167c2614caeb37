// Object tree, tag search, destruction timing, instantiation and scene switching.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "engine/core/Engine.h"
#include "engine/core/Sequence.h"

using namespace eng;

namespace {

// Exercises a scene's object tree through a running engine: parenting, lookup, destruction, start
// and update calls, copies of a template and scene changes. The fixture lists scenes A and B and
// makes an empty A for each test, which then builds objects, steps frames of kDt and checks the
// outcome. Plain and delayed destruction and scene loads take effect at the end of a frame. Tests
// therefore watch such objects through ObjectRef or Weak handles, which read as empty once the
// target is gone, where a raw pointer would dangle.
constexpr float kDt = 1.0f / 60.0f;

// Counts the engine's calls and carries both a plain value and a pointer, since a copy must treat
// the two differently.
struct Counter : ComponentOf<Counter> {
    int starts = 0, updates = 0;
    int value = 0;
    GameObject* buddy = nullptr;  // a reference into the same template
    void Start() override { ++starts; }
    void Update() override { ++updates; }
    // Gives the copy a chance to swap a pointer into the template for the matching copied object.
    // Without it, buddy in a copy would still point at the template's own blade.
    void remapReferences(const CloneMap& m) override { m.apply(buddy); }
};

::testing::AssertionResult near(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    if (distance(a, b) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

struct SceneTest : ::testing::Test {
    Engine engine;
    Scene* scene = nullptr;
    void SetUp() override {
        // The order sets the scene indices: A is 0 and B is 1, which the scene loading test relies
        // on.
        engine.scenes().setSceneList({"A", "B"});
        scene = &engine.scenes().createEmptyScene("A");
    }
};

TEST_F(SceneTest, SetParentKeepWorldKeepsWorldPlacement) {
    GameObject& parent = scene->createObject("parent");
    parent.transform().setPosition({3, -2, 5});
    parent.transform().setRotation(Quat::euler(0, 90, 30));
    parent.transform().setLocalScale({2, 2, 2});
    GameObject& child = scene->createObject("child");
    child.transform().setPosition({1, 2, 3});
    child.transform().setRotation(Quat::euler(25, 0, 0));

    // Keeping the world placement means new local values: under a parent scaled by 2, the child
    // needs a local scale of 0.5 for its world scale to stay 1.
    child.transform().setParent(&parent.transform(), true);
    EXPECT_TRUE(near(child.transform().position(), {1, 2, 3}));
    EXPECT_LT(angleBetween(child.transform().rotation(), Quat::euler(25, 0, 0)), 0.01f);
    EXPECT_TRUE(near(child.transform().lossyScale(), {1, 1, 1}));
    // Moving the parent now carries the child along.
    parent.transform().setPosition({4, -2, 5});
    // The parent moved by 1 along the world's x axis, so the child goes from x = 1 to x = 2,
    // whatever the parent's rotation and scale.
    EXPECT_TRUE(near(child.transform().position(), {2, 2, 3}));

    // Without keepWorld the local values stay, so the world placement changes.
    GameObject& other = scene->createObject("other");
    other.transform().setLocalPosition({1, 0, 0});
    other.transform().setParent(&parent.transform(), false);
    EXPECT_TRUE(near(other.transform().localPosition(), {1, 0, 0}));
    // The local offset is now turned and doubled by the parent, which puts the object 2 units from
    // {4, -2, 5}, far from {1, 0, 0}.
    EXPECT_FALSE(near(other.transform().position(), {1, 0, 0}));

    // Back to the top level, keeping the world placement.
    child.transform().setParent(nullptr, true);
    EXPECT_TRUE(near(child.transform().position(), {2, 2, 3}));
    // An object that returns to the top level goes to the end of the roots, not back to an earlier
    // place.
    EXPECT_EQ(scene->roots().back(), &child.transform());
}

TEST_F(SceneTest, ChildByIndexAndPath) {
    GameObject& canvas = scene->createObject("Canvas");
    GameObject& inGame = scene->createObject("InGame", &canvas);
    scene->createObject("Score", &inGame);
    GameObject& timer = scene->createObject("GameTimer", &inGame);
    // The path starts below the transform it is called on, so it does not name Canvas itself.
    EXPECT_EQ(canvas.transform().find("InGame/GameTimer"), &timer.transform());
    EXPECT_EQ(inGame.transform().child(1), &timer.transform());
    // Score is child 0 and GameTimer child 1, so 2 is one past the end and gives null.
    EXPECT_EQ(inGame.transform().child(2), nullptr);
    EXPECT_EQ(canvas.transform().find("InGame/Nothing"), nullptr);
}

TEST_F(SceneTest, TagSearchSeesActiveObjectsInHierarchyOrder) {
    GameObject& a = scene->createObject("a");
    a.tag = "Target";
    GameObject& b = scene->createObject("b");
    GameObject& b1 = scene->createObject("b1", &b);
    b1.tag = "Target";
    GameObject& c = scene->createObject("c");
    c.tag = "Target";
    // The order is depth first: b1 comes between a and c because its parent b does, though b
    // itself has no tag.
    EXPECT_EQ(scene->findGameObjectsWithTag("Target"), (std::vector<GameObject*>{&a, &b1, &c}));

    b.setActive(false);  // hides its whole subtree
    a.setActive(false);
    EXPECT_EQ(scene->findGameObjectsWithTag("Target"), (std::vector<GameObject*>{&c}));
    EXPECT_EQ(scene->findWithTag("Target"), &c);
    c.tag = "Untagged";
    EXPECT_EQ(scene->findWithTag("Target"), nullptr);
}

TEST_F(SceneTest, DestroyAtEndOfFrameAndAfterDelay) {
    GameObject& now = scene->createObject("now");
    GameObject& later = scene->createObject("later");
    scene->createObject("child", &later);
    ObjectRef nowRef(&now), laterRef(&later);

    // Holds its target by ObjectRef because it goes on updating after the target is gone; get()
    // then returns null and nothing is destroyed twice.
    struct Killer : ComponentOf<Killer> {
        ObjectRef target;
        bool seenAliveAfterDestroy = false;
        void Update() override {
            if (GameObject* t = target.get()) {
                scene()->destroy(*t);
                seenAliveAfterDestroy = target.get() != nullptr;  // still there this frame
            }
        }
    };
    auto& k = scene->createObject("k").addComponent<Killer>();
    k.target = nowRef;
    scene->destroy(later, 2.0);

    engine.frame(kDt);
    EXPECT_TRUE(k.seenAliveAfterDestroy);
    EXPECT_FALSE(nowRef);  // gone at the end of the frame that asked

    // Two seconds at 60 fps: still there after frame 119, gone at the end of frame 120.
    engine.run(118, kDt);
    EXPECT_TRUE(laterRef);
    engine.frame(kDt);
    EXPECT_FALSE(laterRef);
    // Destroying an object takes its children along, so the child of later is gone too.
    EXPECT_EQ(scene->objectCount(), 1u);  // only the killer is left
}

TEST_F(SceneTest, DestroyImmediateReadsGoneAtOnce) {
    GameObject& o = scene->createObject("o");
    auto& c = o.addComponent<Counter>();
    Weak<Counter> w = c.weakSelf();
    ObjectRef r(&o);
    scene->destroyImmediate(o);
    // Both kinds of handle must read as empty before any frame has run, unlike after destroy().
    EXPECT_FALSE(r);
    EXPECT_FALSE(w);
    engine.frame(kDt);
    EXPECT_EQ(scene->objectCount(), 0u);
}

TEST_F(SceneTest, StartOnceBeforeFirstUpdateAndRemovedComponentsStop) {
    GameObject& o = scene->createObject("o");
    auto& c = o.addComponent<Counter>();
    auto& gone = o.addComponent<Counter>();
    engine.frame(kDt);
    EXPECT_EQ(c.starts, 1);
    EXPECT_EQ(c.updates, 1);
    // From here on the reference gone must not be used. The component leaves getComponents() at
    // once, without waiting for a frame.
    o.removeComponent(gone);
    EXPECT_EQ(o.getComponents<Counter>().size(), 1u);
    engine.run(3, kDt);
    EXPECT_EQ(c.starts, 1);
    // One update from the first frame and three from the run; Start is not repeated.
    EXPECT_EQ(c.updates, 4);
    // An inactive object's new component waits for its first active frame.
    GameObject& idle = scene->createObject("idle");
    idle.setActive(false);
    auto& late = idle.addComponent<Counter>();
    engine.run(2, kDt);
    EXPECT_EQ(late.starts, 0);
    idle.setActive(true);
    engine.frame(kDt);
    // Start and the first Update come in the same frame, the first one in which the object is
    // active.
    EXPECT_EQ(late.starts, 1);
    EXPECT_EQ(late.updates, 1);
}

TEST_F(SceneTest, UpdatesFollowTheHierarchyAfterEveryKindOfChange) {
    // Each Update writes its object's name: the order of one frame's updates.
    std::vector<std::string> order;
    struct Named : ComponentOf<Named> {
        std::vector<std::string>* order = nullptr;
        void Update() override { order->push_back(gameObject().name); }
    };
    struct Quiet : ComponentOf<Quiet> {};  // no Update of its own
    auto add = [&](GameObject& o) { o.addComponent<Named>().order = &order; };
    auto frame = [&] {
        order.clear();
        engine.frame(kDt);
        std::string names;
        for (const std::string& n : order) names += n + " ";
        return names;
    };
    GameObject& a = scene->createObject("a");
    GameObject& b = scene->createObject("b");
    GameObject& c = scene->createObject("c", &a);
    for (GameObject* o : {&a, &b, &c}) add(*o);
    b.addComponent<Quiet>();
    EXPECT_FALSE(b.getComponent<Quiet>()->hasUpdate());
    EXPECT_TRUE(b.getComponent<Named>()->hasUpdate());
    EXPECT_EQ(frame(), "a c b ");
    EXPECT_EQ(frame(), "a c b ");  // nothing changed
    c.transform().setParent(&b.transform());
    EXPECT_EQ(frame(), "a b c ");
    b.setActive(false);
    EXPECT_EQ(frame(), "a ");
    b.setActive(true);
    EXPECT_EQ(frame(), "a b c ");
    add(scene->createObject("d", &a));
    EXPECT_EQ(frame(), "a d b c ");
    add(a);  // a second one on a
    EXPECT_EQ(frame(), "a a d b c ");
    a.removeComponent(*a.getComponent<Named>());
    EXPECT_EQ(frame(), "a d b c ");
    scene->destroy(b);
    frame();  // destroyed at the end of this frame
    EXPECT_EQ(frame(), "a d ");
}

TEST_F(SceneTest, InstantiateCopiesFieldValuesChildrenAndRemapsReferences) {
    Template t("Axe");
    GameObject& body = t.create("Body");
    body.tag = "Player";
    body.transform().setLocalPosition({0, 1, 0});
    auto& c = body.addComponent<Counter>();
    c.value = 42;
    GameObject& blade = t.create("Blade");
    blade.setActive(false);
    c.buddy = &blade;
    GameObject outside("outside");
    blade.addComponent<Counter>().buddy = &outside;  // not in the template: kept as is

    GameObject& copy = scene->instantiate(t, {5, 0, 0}, Quat::identity());
    // The copy is a new root above the template's two top-level objects, which become its children
    // 0 and 1 in the order they were created.
    ASSERT_EQ(copy.transform().childCount(), 2);
    GameObject& cb = copy.transform().child(0)->gameObject();
    GameObject& cbl = copy.transform().child(1)->gameObject();
    EXPECT_EQ(cb.name, "Body");
    EXPECT_EQ(cb.tag, "Player");
    EXPECT_FALSE(cbl.activeSelf());
    // The root stands at {5, 0, 0} unrotated, and Body's local {0, 1, 0} is added to that.
    EXPECT_TRUE(near(cb.transform().position(), {5, 1, 0}));
    ASSERT_NE(cb.getComponent<Counter>(), nullptr);
    EXPECT_EQ(cb.getComponent<Counter>()->value, 42);
    // The pointer must lead to the blade within the same copy, not to the template's blade.
    EXPECT_EQ(cb.getComponent<Counter>()->buddy, &cbl);
    EXPECT_EQ(cbl.getComponent<Counter>()->buddy, &outside);
    // The copy is independent of the template.
    cb.getComponent<Counter>()->value = 7;
    EXPECT_EQ(c.value, 42);
    EXPECT_EQ(cb.scene(), scene);
}

TEST_F(SceneTest, SceneLoadRequestedMidFrameLetsTheFrameFinish) {
    int builtB = 0;
    engine.scenes().setBuilder([&](Scene& s) {
        if (s.name() == "B") ++builtB;
        return true;
    });
    struct Loader : ComponentOf<Loader> {
        bool ranAfterRequest = false;
        void Update() override {
            // Only asks for the change: the current scene must stay whole while its objects are
            // still being updated, as this component is one of them.
            Engine::current()->scenes().loadScene("B");
            ranAfterRequest = true;
        }
    };
    struct Late : ComponentOf<Late> {
        // Points at a counter in the test, because the component itself is discarded with its
        // scene before the count is read.
        int* updates;
        explicit Late(int* u) : updates(u) {}
        void Update() override { ++*updates; }
    };
    int lateUpdates = 0;
    scene->createObject("loader").addComponent<Loader>();
    GameObject& late = scene->createObject("late");
    late.addComponent<Late>(&lateUpdates);
    ObjectRef lateRef(&late);

    engine.frame(kDt);
    EXPECT_EQ(lateUpdates, 1);  // the rest of the frame ran in the old scene
    EXPECT_FALSE(lateRef);      // then the old scene's objects were discarded
    EXPECT_EQ(builtB, 1);
    EXPECT_EQ(engine.scenes().activeSceneName(), "B");
    EXPECT_EQ(engine.scenes().activeSceneIndex(), 1);
    // A load by index waits for the next frame in the same way.
    engine.scenes().loadScene(0);
    engine.frame(kDt);
    EXPECT_EQ(engine.scenes().activeSceneName(), "A");
}

}  // namespace
