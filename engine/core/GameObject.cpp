/*
 * Ties objects, components and transforms to their scene. Changes to activity, components or
 * parents raise dirty flags on the scene, which gathers its lists later instead of during the
 * change. Handles share a small token with their target and test it before giving out the pointer.
 * Transforms store local values and derive world values on demand, so edits go through the setters
 * that mark the subtree dirty.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Sequence.h"

namespace eng {

// --- handles ---------------------------------------------------------------------------

ObjectRef::ObjectRef(GameObject* obj) : obj_(obj), token_(obj ? obj->aliveToken() : std::weak_ptr<AliveToken>{}) {}

// The token outlives the object, so it can be asked after obj_ has become dangling.
GameObject* ObjectRef::get() const {
    auto t = token_.lock();
    return (t && t->alive) ? obj_ : nullptr;
}

// --- Component ---------------------------------------------------------------------------

Component::Component() : alive_(std::make_shared<AliveToken>()) {}
// The copy gets its own token and starts unowned, unstarted and without sequences, so handles to
// the original do not follow it.
Component::Component(const Component& other) : enabled_(other.enabled_), alive_(std::make_shared<AliveToken>()) {}
Component::~Component() {
    alive_->alive = false;
    sequences_.clear();
}

Scene* Component::scene() const {
    return owner_ ? owner_->scene() : nullptr;
}

void Component::startSequence(Sequence seq) {
    auto state = seq.release();
    if (!state || !state->handle) return;
    // Stored before the first resume, so that a stopAllSequences call made inside the sequence
    // finds it.
    sequences_.push_back(state);
    // The scene lists an owner once, however many sequences it starts, and gets the token to tell
    // when it is gone.
    if (Scene* s = scene(); s && !inSequenceList_) {
        inSequenceList_ = true;
        s->sequenceOwners_.emplace_back(this, alive_);
    }
    state->handle.resume();  // runs up to its first wait
    // A sequence that never waited is finished already and needs no stepping.
    if (state->done) std::erase(sequences_, state);
}

void Component::stopAllSequences() {
    // The flag reaches whoever else still shares the state, which clearing the list alone would
    // not.
    for (auto& s : sequences_) s->stopped = true;
    sequences_.clear();
}

void WaitSeconds::await_suspend(std::coroutine_handle<Sequence::promise_type> h) noexcept {
    auto& st = *h.promise().state;
    // Counts in scaled game time: a 0.5 s wait begun at 2.0 is due at 2.5, and a time scale of 0
    // holds it.
    st.resumeAt = Time::time() + seconds;
    st.waiting = true;
}

// --- GameObject --------------------------------------------------------------------------

GameObject::GameObject(std::string n) : name(std::move(n)), transform_(*this) {}

GameObject::~GameObject() {
    // The token is switched off first, so references read by component destructors already give
    // null.
    alive_->alive = false;
    components_.clear();
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (!t->gameObject().active_) return false;
    return true;
}

void GameObject::setActive(bool active) {
    // Turning on may bring components still waiting for Start; the update list changes in both
    // directions.
    if (active && !active_ && scene_) scene_->startDirty_ = true;
    if (active != active_ && scene_) scene_->updatersDirty_ = true;
    active_ = active;
}

Component& GameObject::attach(std::unique_ptr<Component> c) {
    // The owner is set before the systems are told, since they may ask the component for its
    // object.
    c->owner_ = this;
    components_.push_back(std::move(c));
    Component& ref = *components_.back();
    if (scene_) {
        scene_->startDirty_ = true;
        scene_->updatersDirty_ = true;
        for (auto& s : scene_->systems()) s->onComponentAdded(ref);
    }
    return ref;
}

void GameObject::removeComponent(Component& c) {
    if (c.owner_ != this || c.removed_) return;
    // The component is only marked here and stays in components_, so loops over it are not upset.
    // Its handles read null and its sequences stop at once.
    c.removed_ = true;
    c.alive_->alive = false;
    c.stopAllSequences();
    if (scene_) scene_->removedDirty_ = scene_->updatersDirty_ = true;
    if (scene_)
        for (auto& s : scene_->systems()) s->onComponentRemoved(c);
}

// --- Transform ---------------------------------------------------------------------------

void Transform::markDirty() {
    dirty_ = true;
    ++version_;
    // Children cache world matrices built on this one, so the whole subtree is marked, and
    // version_ moves even where it was dirty already.
    for (Transform* c : children_) c->markDirty();
}

void Transform::setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    markDirty();
}
void Transform::setLocalRotation(const Quat& r) {
    localRotation_ = r.normalized();
    markDirty();
}
void Transform::setLocalPositionAndRotation(const Vec3& p, const Quat& r) {
    localPosition_ = p;
    localRotation_ = r.normalized();
    markDirty();
}
void Transform::setLocalScale(const Vec3& s) {
    localScale_ = s;
    markDirty();
}

const Mat4& Transform::localToWorld() const {
    if (dirty_) {
        Mat4 local = Mat4::trs(localPosition_, localRotation_, localScale_);
        // Asks the parent first, which refreshes itself the same way, so a chain of dirty
        // ancestors is rebuilt from the top down.
        world_ = parent_ ? parent_->localToWorld() * local : local;
        dirty_ = false;
    }
    return world_;
}

Vec3 Transform::position() const {
    const Mat4& m = localToWorld();
    // The translation sits in elements 12 to 14 of the matrix.
    return {m.m[12], m.m[13], m.m[14]};
}

Quat Transform::rotation() const {
    // Composed from the quaternions instead of read from the matrix, where scale is mixed in.
    return parent_ ? (parent_->rotation() * localRotation_).normalized() : localRotation_;
}

Vec3 Transform::lossyScale() const {
    return parent_ ? scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::setPosition(const Vec3& p) {
    setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}

void Transform::setRotation(const Quat& r) {
    // World rotation is parent times local, so the local one is the parent's inverse times the
    // wanted rotation.
    setLocalRotation(parent_ ? parent_->rotation().inverse() * r : r);
}

void Transform::rotateLocal(const Vec3& axis, float degrees) {
    // Multiplying on the right turns about the object's own axis, not the parent's.
    setLocalRotation(localRotation_ * Quat::angleAxis(degrees, axis));
}

void Transform::translateLocal(const Vec3& offset) {
    // The offset is turned into the parent's space but not scaled by localScale_.
    setLocalPosition(localPosition_ + localRotation_ * offset);
}

Transform* Transform::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

// Walks one child name per step: "Arm/Hand" takes the first child named Arm, then its first child
// named Hand, without trying a second Arm. An empty path or a missing name gives null.
Transform* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty() && cur) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject().name == part) {
                next = c;
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur == this ? nullptr : cur);
}

int Transform::siblingIndex() const {
    // A root outside any scene searches its own children, does not find itself and gets 0.
    const auto& list = parent_ ? parent_->children_ : (owner_->scene_ ? owner_->scene_->roots() : children_);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == this) return static_cast<int>(i);
    return 0;
}

// A transform counts as its own child, so setParent also refuses to attach one to itself.
bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

// Leaves the transform in neither a child list nor the roots; setParent must add it to one again.
void Transform::detachFromParent() {
    if (owner_->scene_) owner_->scene_->updatersDirty_ = true;
    if (parent_) {
        std::erase(parent_->children_, this);
        parent_ = nullptr;
    } else if (owner_->scene_) {
        std::erase(owner_->scene_->roots_, this);
    }
}

void Transform::setParent(Transform* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    if (newParent && newParent->isChildOf(*this)) return;  // would make a cycle
    // World values are read while the old parent is still linked, as they cannot be recovered
    // afterwards.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    detachFromParent();  // the scene gathers its updaters again
    parent_ = newParent;
    if (newParent)
        newParent->children_.push_back(this);
    else if (owner_->scene_)
        owner_->scene_->roots_.push_back(this);
    // The cached matrix still comes from the old parent. Without keepWorld the local values stay
    // and the object moves in the world.
    markDirty();
    if (keepWorld) {
        setPosition(wp);
        setRotation(wr);
        Vec3 ps = newParent ? newParent->lossyScale() : Vec3::one();
        // World scale 2 under a parent of 4 gives local 0.5. A parent scale near zero cannot be
        // divided out, so the world value is used as it is.
        auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
        setLocalScale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
    }
}

}  // namespace eng
