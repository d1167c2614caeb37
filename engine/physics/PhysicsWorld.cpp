// PhysicsWorld: Bullet's discrete dynamics world behind one scene. The facade: a fixed step
// reads as its steps, each done by the Impl parts named in PhysicsInternal.h.
#include <array>
#include <cstdint>
#include <utility>
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsInternal.h"

namespace eng {

using namespace physics_detail;

namespace {

/// Bit b of entry a: layers a and b never pair.
std::array<std::uint32_t, 32> g_ignoredLayers{};

/// Bullet's group and mask test, then the layers (kept in each object's second user index).
struct LayerFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        return PhysicsWorld::layersCollide(a->getUserIndex2(), b->getUserIndex2());
    }
};

LayerFilter g_layerFilter;

}  // namespace

// Each iteration visits the rows still moving: a row whose push changed by no more than the
// solver's threshold has settled and leaves this step's pass. In a pile only a few contacts
// are still being pushed apart after the first iterations; Bullet's own pass goes on visiting
// every contact row, pushing or not, until the last one settles.
void physics_detail::ContactSolver::solveGroupCacheFriendlySplitImpulseIterations(
    btCollisionObject** /*bodies*/, int /*numBodies*/, btPersistentManifold** /*manifolds*/, int /*numManifolds*/,
    btTypedConstraint** /*constraints*/, int /*numConstraints*/, const btContactSolverInfo& info,
    btIDebugDraw* /*debugDrawer*/) {
    if (!info.m_splitImpulse) return;
    pushRows_.resize(0);
    for (int j = 0; j < m_tmpSolverContactConstraintPool.size(); ++j) {
        const btSolverConstraint& row = m_tmpSolverContactConstraintPool[m_orderTmpConstraintPool[j]];
        if (row.m_rhsPenetration != 0) pushRows_.push_back(&row);
    }
    for (int iteration = 0; iteration < info.m_numIterations && pushRows_.size() > 0; ++iteration) {
        int moving = 0;
        for (int j = 0; j < pushRows_.size(); ++j) {
            const btSolverConstraint& row = *pushRows_[j];
            const btScalar change = resolveSplitPenetrationImpulse(m_tmpSolverBodyPool[row.m_solverBodyIdA],
                                                                   m_tmpSolverBodyPool[row.m_solverBodyIdB], row);
            if (change * change > info.m_leastSquaresResidualThreshold) pushRows_[moving++] = &row;
        }
        pushRows_.resize(moving);
    }
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    for (auto [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
        if (ignore)
            g_ignoredLayers[x] |= 1u << y;
        else
            g_ignoredLayers[x] &= ~(1u << y);
    }
}

bool PhysicsWorld::layersCollide(int a, int b) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return true;  // no layer of ours (Bullet leaves -1)
    return !(g_ignoredLayers[a] & (1u << b));
}

PhysicsWorld::Impl::Impl() {
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&g_layerFilter);
    dispatcher.setNearCallback(nearCallback);
    world.setGravity(btVector3(0, -9.81f, 0));
    // Every penetrating contact is undone by moving its bodies apart (split impulse). Bullet's
    // default does that only below 4 cm and gives shallower ones speed instead, which a stopped
    // body keeps: it drifts back from what stopped it.
    btContactSolverInfo& info = world.getSolverInfo();
    info.m_splitImpulse = true;
    info.m_splitImpulsePenetrationThreshold = 0;
    // The solver stops iterating once its impulses have settled (the largest squared change of a
    // row's relative speed in an iteration, m²/s²) instead of always running every iteration;
    // most contacts of resting debris settle early.
    info.m_leastSquaresResidualThreshold = 1e-3f;
}

// --- PhysicsWorld ------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<Impl>()) {
    scene.forEachObject([this](GameObject& o) {
        if (o.destroyed()) return;
        for (auto& c : o.components())
            if (!c->removed()) onComponentAdded(*c);
    });
}

PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the world (none in a scene's normal end) stop pointing at it.
    for (auto& b : impl_->bodies) {
        impl_->takeOut(*b);
        b->rb->world_ = nullptr;
        b->rb->record_ = nullptr;
        b->rb->body_ = nullptr;
    }
    for (auto& c : impl_->colliders) {
        impl_->removeObject(*c);
        c->collider->world_ = nullptr;
        c->collider->record_ = nullptr;
    }
}

Vec3 PhysicsWorld::gravity() const {
    return fromBt(impl_->world.getGravity());
}

void PhysicsWorld::setGravity(Vec3 g) {
    impl_->world.setGravity(toBt(g));
    for (auto& b : impl_->bodies) impl_->applySettings(*b);
}

void PhysicsWorld::fixedStep(Scene& /*scene*/, float dt) {
    Impl& w = *impl_;
    const auto start = Clock::now();
    w.prepare();
    const auto simStart = Clock::now();
    w.world.stepSimulation(dt, 0, dt);
    const auto simEnd = Clock::now();
    w.writePoses();
    const auto testStart = Clock::now();
    w.testTriggerPairs();
    stats_.triggerTestSeconds += seconds(Clock::now() - testStart);
    w.collectTouches();
    w.gatherEnters();
    stats_.events += w.dispatch();
    ++stats_.steps;
    stats_.simulationSeconds += seconds(simEnd - simStart);
    stats_.totalSeconds += seconds(Clock::now() - start);  // includes the handlers the events ran
}

void PhysicsWorld::onSceneBuilt(Scene& /*scene*/) {
    impl_->prepare();
}

void PhysicsWorld::onObjectDestroyed(GameObject& obj) {
    for (auto& c : obj.components()) {
        if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->world_ == this) impl_->forget(*rb);
        if (auto* col = dynamic_cast<BoxCollider*>(c.get()); col && col->world_ == this) impl_->forget(*col);
    }
}

void PhysicsWorld::onComponentAdded(Component& c) {
    if (auto* rb = dynamic_cast<Rigidbody*>(&c); rb && !rb->world_) impl_->add(*rb, *this);
    if (auto* col = dynamic_cast<BoxCollider*>(&c); col && !col->world_) impl_->add(*col, *this);
}

void PhysicsWorld::onComponentRemoved(Component& c) {
    if (auto* rb = dynamic_cast<Rigidbody*>(&c); rb && rb->world_ == this) impl_->forget(*rb);
    if (auto* col = dynamic_cast<BoxCollider*>(&c); col && col->world_ == this) impl_->forget(*col);
}

int PhysicsWorld::bodyCount() const {
    int n = 0;
    for (auto& b : impl_->bodies) n += b->inWorld ? 1 : 0;
    return n;
}

int PhysicsWorld::colliderCount() const {
    int n = 0;
    for (auto& c : impl_->colliders) n += c->live ? 1 : 0;
    return n;
}

void PhysicsWorld::forget(Rigidbody& rb) {
    impl_->forget(rb);
}
void PhysicsWorld::forget(BoxCollider& col) {
    impl_->forget(col);
}

void PhysicsWorld::applySettings(Rigidbody& rb) {
    if (rb.record_) impl_->applySettings(*rb.record_);
}

void installPhysics(Engine& engine) {
    auto add = [](Scene& s) {
        if (!PhysicsWorld::of(s)) s.addSystem<PhysicsWorld>(s);
    };
    engine.scenes().addSceneHook(add);
    if (Scene* s = engine.scene()) add(*s);
}

}  // namespace eng
