// Trigger and contact enter events: trigger pairs tested after the step, the pairs touching
// now gathered from the manifolds, the new ones sent to the components of both objects.
#include <algorithm>
#include <cassert>
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsInternal.h"

namespace eng {

using namespace physics_detail;

namespace {

using ColliderRecord = physics_detail::ColliderRecord;

// Pair key: both collider ids and the kind, so a pair that changes kind is a new contact.
std::uint64_t pairKey(std::uint32_t a, std::uint32_t b, bool trigger) {
    if (a > b) std::swap(a, b);
    return (static_cast<std::uint64_t>(a) << 33) | (static_cast<std::uint64_t>(b) << 1) | (trigger ? 1u : 0u);
}

bool sameBody(const btCollisionObject* a, const btCollisionObject* b) {
    auto bodyOf = [](const btCollisionObject* o) -> const void* {
        if (o->getUserIndex() == kOwnerBody) return o->getUserPointer();
        auto* c = static_cast<const ColliderRecord*>(o->getUserPointer());
        return c->body;  // nullptr for a static collider
    };
    const void* ba = bodyOf(a);
    return ba && ba == bodyOf(b);
}

bool aabbsOverlap(const btCollisionObject* a, const btCollisionObject* b) {
    btVector3 minA, maxA, minB, maxB;
    a->getCollisionShape()->getAabb(a->getWorldTransform(), minA, maxA);
    b->getCollisionShape()->getAabb(b->getWorldTransform(), minB, maxB);
    return TestAabbAgainstAabb2(minA, maxA, minB, maxB);
}

ColliderRecord* colliderOf(const btCollisionObject* o, int childIndex) {
    if (o->getUserIndex() == kOwnerCollider) return static_cast<ColliderRecord*>(o->getUserPointer());
    auto* b = static_cast<BodyRecord*>(o->getUserPointer());
    if (b->primary.empty()) return nullptr;
    // A single box reports no child (-1); a compound's children are its primary parts.
    assert(childIndex < static_cast<int>(b->primary.size()) && "a contact names a part the body's shape lacks");
    if (childIndex < 0 || childIndex >= static_cast<int>(b->primary.size())) return b->primary.front();
    return b->primary[static_cast<std::size_t>(childIndex)];
}

/// A static collider's own object, or a body of one box: its contacts name no child.
bool singleBox(const btCollisionObject* o) {
    return o->getUserIndex() == kOwnerCollider ||
           static_cast<const BodyRecord*>(o->getUserPointer())->primary.size() <= 1;
}

bool isDynamicBody(const ColliderRecord* c) {
    return c->body && !c->body->kinematicBuilt;
}

bool canHear(const ObjectRef& self, const Weak<BoxCollider>& col, const ObjectRef& other,
             const Weak<BoxCollider>& otherCol, bool trigger) {
    GameObject* s = self.get();
    GameObject* o = other.get();
    BoxCollider* c = col.get();
    BoxCollider* oc = otherCol.get();
    if (!s || !o || !c || !oc || !s->activeInHierarchy() || !o->activeInHierarchy() || !c->isEnabled() ||
        !oc->isEnabled())
        return false;
    // A pair whose trigger was turned solid mid-dispatch (or the other way) is over.
    return trigger == (c->isTrigger() || oc->isTrigger());
}

std::uint64_t deliver(const ObjectRef& self, const Weak<BoxCollider>& col, const ObjectRef& other,
                      const Weak<BoxCollider>& otherCol, bool trigger) {
    std::uint64_t sent = 0;
    if (!canHear(self, col, other, otherCol, trigger)) return sent;
    GameObject& s = *self.get();
    GameObject& o = *other.get();
    const std::size_t count = s.components().size();  // components added by a handler wait
    for (std::size_t i = 0; i < count && i < s.components().size(); ++i) {
        Component* c = s.components()[i].get();
        if (c->removed()) continue;
        if (trigger)
            c->OnTriggerEnter(o);
        else
            c->OnCollisionEnter(o);
        ++sent;
        if (!canHear(self, col, other, otherCol, trigger)) break;
    }
    return sent;
}

}  // namespace

// Trigger pairs are left out of Bullet's own narrowphase (they never push anything); the
// world tests them after the step, at the poses the step ended with, so an overlap is
// reported on the step it begins instead of one step late.
void physics_detail::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                  const btDispatcherInfo& info) {
    auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (isTriggerObject(a) || isTriggerObject(b)) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

void PhysicsWorld::Impl::testTriggerPairs() {
    btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        btBroadphasePair& pair = pairs[i];
        auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        if (!isTriggerObject(a) && !isTriggerObject(b)) continue;
        if (sameBody(a, b)) continue;
        if (!aabbsOverlap(a, b)) {
            // The broadphase's boxes are swept and padded; apart now means no overlap, and
            // no points left over from an earlier step.
            if (pair.m_algorithm) {
                scratchManifolds.resize(0);
                pair.m_algorithm->getAllContactManifolds(scratchManifolds);
                for (int k = 0; k < scratchManifolds.size(); ++k) scratchManifolds[k]->clearManifold();
            }
            continue;
        }
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, world.getDispatchInfo());
    }
}

void PhysicsWorld::Impl::collectTouches() {
    touching.clear();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        const bool trigger = isTriggerObject(o0) || isTriggerObject(o1);
        const std::size_t first = touching.size();
        // Between two single boxes every point names the same pair, and only a trigger's
        // points are told apart (by depth): one point decides the rest.
        const int points =
            !trigger && singleBox(o0) && singleBox(o1) ? std::min(1, m->getNumContacts()) : m->getNumContacts();
        for (int p = 0; p < points; ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            if (trigger && pt.getDistance() >= 0) continue;  // near, not overlapping
            ColliderRecord* a = colliderOf(o0, pt.m_index0);
            ColliderRecord* b = colliderOf(o1, pt.m_index1);
            if (!a || !b || a == b) continue;
            if (!trigger && !isDynamicBody(a) && !isDynamicBody(b)) continue;
            const std::uint64_t key = pairKey(a->id, b->id, trigger);
            // A manifold's points mostly name one pair (always, between two single boxes).
            if (touching.size() > first && touching.back().key == key) continue;
            touching.push_back({key, a, b});
        }
    }
    std::sort(touching.begin(), touching.end());
    touching.erase(
        std::unique(touching.begin(), touching.end(), [](const Touch& x, const Touch& y) { return x.key == y.key; }),
        touching.end());
}

void PhysicsWorld::Impl::gatherEnters() {
    events.clear();
    auto prev = previous.begin();
    for (const Touch& t : touching) {
        while (prev != previous.end() && prev->key < t.key) ++prev;
        if (prev != previous.end() && prev->key == t.key) continue;
        BoxCollider& ca = *t.a->collider;
        BoxCollider& cb = *t.b->collider;
        events.push_back({ObjectRef(&ca.gameObject()), ObjectRef(&cb.gameObject()), ca.weakSelf(), cb.weakSelf(),
                          (t.key & 1u) != 0});
    }
    std::swap(previous, touching);
}

std::uint64_t PhysicsWorld::Impl::dispatch() {
    std::uint64_t sent = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const Event& e = events[i];
        sent += deliver(e.a, e.colA, e.b, e.colB, e.trigger);
        sent += deliver(e.b, e.colB, e.a, e.colA, e.trigger);
    }
    events.clear();  // drops the handles
    return sent;
}

}  // namespace eng
