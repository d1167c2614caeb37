/*
 * Owns a scene's object tree, runs its frame phases and copies templates into it. The objects_ map
 * holds the memory, keyed by each object's own address, while the hierarchy is made of raw
 * Transform pointers starting at roots_, so both have to change together. Destruction has two
 * stages: markDestroyed turns handles to null and unlinks the object, and endOfFrame frees it.
 * Phases can therefore keep walking raw pointers gathered earlier in the frame, provided they
 * check `alive` before each call.
 */
#include "engine/core/Scene.h"
#include <algorithm>
#include <cassert>
#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Sequence.h"

namespace eng {

// --- CloneMap / Template -------------------------------------------------------------------

GameObject* CloneMap::object(const GameObject* original) const {
    auto it = objects.find(original);
    return it == objects.end() ? nullptr : it->second;
}

Component* CloneMap::component(const Component* original) const {
    auto it = components.find(original);
    return it == components.end() ? nullptr : it->second;
}

Template::Template(std::string rootName) {
    objects_.push_back(std::make_unique<GameObject>(std::move(rootName)));
    root_ = objects_.back().get();
}

Template::~Template() = default;

// Parented with keepWorld false, so the new object's local values stay as they are and are read
// relative to the parent.
GameObject& Template::create(std::string name, GameObject* parent) {
    objects_.push_back(std::make_unique<GameObject>(std::move(name)));
    GameObject& obj = *objects_.back();
    obj.transform().setParent(parent ? &parent->transform() : &root_->transform(), false);
    return obj;
}

// --- Scene ---------------------------------------------------------------------------------

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() {
    // Every handle to this scene's objects reads as gone from here on.
    for (auto& [ptr, obj] : objects_) {
        obj->alive_->alive = false;
        for (auto& c : obj->components_) c->alive_->alive = false;
    }
    // A separate pass, after every token is off and before any object is freed: ending a sequence
    // destroys its coroutine's locals, and those may still hold pointers or handles to other
    // components.
    for (auto& [ptr, obj] : objects_)
        for (auto& c : obj->components_) c->sequences_.clear();
    // Objects go before the scene's systems, so a component may still reach its system
    // (the physics world) while it is destroyed.
    roots_.clear();
    objects_.clear();
    systems_.clear();
}

void Scene::adopt(std::unique_ptr<GameObject> obj, GameObject* parent) {
    GameObject* raw = obj.get();
    raw->scene_ = this;
    updatersDirty_ = true;
    objects_.emplace(raw, std::move(obj));
    if (parent) {
        raw->transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(&raw->transform_);
    } else {
        roots_.push_back(&raw->transform_);
    }
    // World placement depends on the parent, so this comes after the link is made.
    raw->transform_.markDirty();
}

GameObject& Scene::createObject(std::string name, GameObject* parent) {
    auto obj = std::make_unique<GameObject>(std::move(name));
    GameObject& ref = *obj;
    adopt(std::move(obj), parent);
    return ref;
}

namespace {
// Copies one object, then its children depth-first. The copy is adopted before its components are
// attached, so they join an object that already has its scene and parent. Adopting appends to the
// parent's list, which keeps siblings in the template's order.
GameObject& cloneTree(Scene& scene, const GameObject& src, GameObject* parent, CloneMap& map,
                      const std::function<void(std::unique_ptr<GameObject>, GameObject*)>& adoptFn) {
    auto copy = std::make_unique<GameObject>(src.name);
    GameObject& dst = *copy;
    dst.tag = src.tag;
    dst.layer = src.layer;
    dst.setActive(src.activeSelf());
    dst.transform().setLocalPosition(src.transform().localPosition());
    dst.transform().setLocalRotation(src.transform().localRotation());
    dst.transform().setLocalScale(src.transform().localScale());
    map.objects[&src] = &dst;
    adoptFn(std::move(copy), parent);
    for (auto& c : src.components()) {
        if (c->removed()) continue;
        auto cc = c->clone();
        map.components[c.get()] = cc.get();
        dst.attach(std::move(cc));
    }
    for (Transform* ch : src.transform().children()) cloneTree(scene, ch->gameObject(), &dst, map, adoptFn);
    return dst;
}
}  // namespace

GameObject& Scene::instantiate(const Template& t, Transform* parent) {
    CloneMap map;
    auto adoptFn = [this](std::unique_ptr<GameObject> o, GameObject* p) { adopt(std::move(o), p); };
    GameObject& root = cloneTree(*this, t.root(), parent ? &parent->gameObject() : nullptr, map, adoptFn);
    // Remapping waits until the whole tree is copied, because a component may refer to an object
    // or component that is cloned later than itself.
    for (auto& [orig, copy] : map.components) copy->remapReferences(map);
    return root;
}

// The placement is applied last, in world space, so components are attached and remapped while the
// copy still has the template's own placement.
GameObject& Scene::instantiate(const Template& t, const Vec3& position, const Quat& rotation, Transform* parent) {
    GameObject& root = instantiate(t, parent);
    root.transform().setPosition(position);
    root.transform().setRotation(rotation);
    return root;
}

namespace {
// Skipping an object skips its subtree too, so an active child of an inactive parent is not
// visited. That is why testing activeSelf is enough when the walk begins at the roots.
template <class Fn>
void walkActive(const std::vector<Transform*>& list, Fn&& fn) {
    for (Transform* t : list) {
        GameObject& o = t->gameObject();
        if (!o.activeSelf() || o.destroyed()) continue;
        if (!fn(o)) return;
        walkActive(t->children(), fn);
    }
}
void walkAll(const std::vector<Transform*>& list, const std::function<void(GameObject&)>& fn) {
    for (Transform* t : list) {
        fn(t->gameObject());
        walkAll(t->children(), fn);
    }
}
// The bool carries a hit up through every level of the recursion, so the first match in hierarchy
// order ends the whole search.
bool findActive(const std::vector<Transform*>& list, std::string_view tag, GameObject*& out) {
    for (Transform* t : list) {
        GameObject& o = t->gameObject();
        if (!o.activeSelf() || o.destroyed()) continue;
        if (o.tag == tag) {
            out = &o;
            return true;
        }
        if (findActive(t->children(), tag, out)) return true;
    }
    return false;
}
}  // namespace

GameObject* Scene::findWithTag(std::string_view tag) const {
    GameObject* out = nullptr;
    findActive(roots_, tag, out);
    return out;
}

std::vector<GameObject*> Scene::findGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    walkActive(roots_, [&](GameObject& o) {
        if (o.tag == tag) out.push_back(&o);
        return true;
    });
    return out;
}

GameObject* Scene::find(std::string_view name) const {
    GameObject* out = nullptr;
    walkAll(roots_, [&](GameObject& o) {
        if (!out && o.name == name) out = &o;
    });
    return out;
}

// `fn` must not add, move or immediately destroy objects, since the walk iterates the live child
// lists. Queueing with destroy() leaves those lists alone.
void Scene::forEachObject(const std::function<void(GameObject&)>& fn) const {
    walkAll(roots_, fn);
}

// Queueing an object twice does no harm: the queue holds weak handles, and the second one reads as
// null once the first has been handled.
void Scene::destroy(GameObject& obj) {
    endOfFrame_.push_back(ObjectRef(&obj));
}

void Scene::destroy(GameObject& obj, double seconds) {
    delayed_.emplace_back(Time::time() + seconds, ObjectRef(&obj));
}

void Scene::destroyImmediate(GameObject& obj) {
    markDestroyed(obj);
}

void Scene::markDestroyed(GameObject& obj) {
    // Keeps an object from entering the graveyard twice, which would release it again after it was
    // freed.
    if (obj.destroyed_) return;
    // Children first, so each subtree is gone before its parent.
    auto children = obj.transform_.children_;
    // Walks a copy of the child list, because each child detaches itself from this object as it is
    // marked.
    for (Transform* c : children) markDestroyed(c->gameObject());
    // Systems are told while the object's handles still resolve and it is still linked to its
    // parent.
    for (auto& s : systems_) s->onObjectDestroyed(obj);
    obj.destroyed_ = true;
    obj.alive_->alive = false;
    for (auto& c : obj.components_) {
        c->alive_->alive = false;
        c->stopAllSequences();
    }
    obj.transform_.detachFromParent();
    updatersDirty_ = true;
    graveyard_.push_back(&obj);
}

void Scene::release(GameObject& obj) {
    objects_.erase(&obj);
}

Camera* Scene::mainCamera() const {
    // A camera that was set wins for as long as its handle is alive, even if its object is
    // inactive.
    if (auto* c = mainCamera_.get()) return c;
    Camera* found = nullptr;
    walkActive(roots_, [&](GameObject& o) {
        if (auto* c = o.getComponent<Camera>()) {
            found = c;
            return false;
        }
        return true;
    });
    return found;
}

void Scene::setMainCamera(Camera* cam) {
    mainCamera_ = cam ? cam->weakSelf() : Weak<Camera>{};
}

void Scene::gatherActive(std::vector<Component*>& out) const {
    out.clear();
    walkActive(roots_, [&](GameObject& o) {
        for (auto& c : o.components_)
            if (!c->removed_) out.push_back(c.get());
        return true;
    });
}

void Scene::startPending() {
    hasStarted_ = true;
    if (!startDirty_) return;
    // Cleared before the passes, so a request raised while Starts run is kept for the next call.
    startDirty_ = false;
    // Components added by a Start get their own Start in the same pass. Memory of removed
    // or destroyed components is kept until the end of the frame, so the raw pointers
    // gathered here stay valid; `alive` says whether each still counts.
    constexpr int kStartPasses = 4;  // Starts that add components whose Starts add more, and so on
    // If A's Start adds B and B's Start adds C, passes 0, 1 and 2 start them in turn, and pass 3
    // finds nothing pending and returns.
    for (int pass = 0; pass < kStartPasses; ++pass) {
        gatherActive(scratch_);
        std::vector<Component*> pending;
        for (Component* c : scratch_)
            if (!c->started_) pending.push_back(c);
        if (pending.empty()) return;
        for (Component* c : pending) {
            // Checked again here because an earlier Start in this pass may have destroyed, removed
            // or deactivated this component.
            if (!c->alive_->alive || c->started_ || c->removed_ || !c->owner_->activeInHierarchy()) continue;
            c->started_ = true;
            c->Start();
        }
    }
#ifndef NDEBUG
    // Deeper nesting is left unstarted until something else asks for a start pass.
    gatherActive(scratch_);
    for (Component* c : scratch_)
        assert((c->started_ || c->removed_ || !c->alive_->alive) && "Starts nested deeper than the start pass follows");
#endif
}

void Scene::updateAll() {
    // Gathered again only after the hierarchy or its components changed, so a scene of
    // thousands of objects that only move is not walked every frame.
    if (updatersDirty_) {
        updatersDirty_ = false;
        gatherActive(scratch_);
        updaters_.clear();
        // Disabled components are listed too; isEnabled is tested at each call, so toggling it
        // needs no new gathering.
        for (Component* c : scratch_)
            if (c->hasUpdate()) updaters_.push_back(c);
    }
    // Objects made during this pass are not in the list: they start next frame.
    const std::vector<Component*> list = updaters_;
    for (Component* c : list) {
        if (!c->alive_->alive || !c->started_ || !c->isEnabled() || c->removed_ || !c->owner_->activeInHierarchy())
            continue;
        c->Update();
    }
}

void Scene::stepSequences(double now) {
    constexpr double kEpsilon = 1e-6;  // float frame times leave a remainder
    std::erase_if(sequenceOwners_, [](const Weak<Component>& w) {
        Component* c = w.get();
        if (c && c->sequences_.empty()) c->inSequenceList_ = false;
        return !c || c->sequences_.empty();
    });
    // Iterates a copy, since a resumed sequence may start one on another component and so grow the
    // member list.
    auto owners = sequenceOwners_;
    for (auto& w : owners) {
        Component* c = w.get();
        // An inactive owner's sequences are held back, but resumeAt is an absolute time: a wait
        // that ran out meanwhile ends in the first step after reactivation.
        if (!c || !c->owner_->activeInHierarchy()) continue;
        auto seqs = c->sequences_;  // a step may start or stop sequences of its owner
        for (auto& st : seqs) {
            // The previous step may have destroyed the owner, so it is looked up again before each
            // sequence.
            if (!(c = w.get())) break;
            // With resumeAt 2.0 and now 1.9999995, the sum 2.0000005 reaches the mark and the
            // sequence resumes this frame instead of one frame late.
            if (st->stopped || st->done || !st->waiting || now + kEpsilon < st->resumeAt) continue;
            // Cleared before resuming, because the coroutine may reach its next wait during the
            // resume and must be able to mark itself waiting again.
            st->waiting = false;
            st->handle.resume();
            if (st->done && (c = w.get())) std::erase(c->sequences_, st);
        }
    }
}

void Scene::endOfFrame(double now) {
    constexpr double kEpsilon = 1e-6;
    // The queue is taken out first, so a destroy() called while objects are being marked goes to
    // the next frame's queue.
    auto due = std::move(endOfFrame_);
    endOfFrame_.clear();
    for (auto it = delayed_.begin(); it != delayed_.end();) {
        // An object given 2 seconds at time 10 is stored with 12 and falls due in the first frame
        // whose time reaches that.
        if (now + kEpsilon >= it->first) {
            due.push_back(it->second);
            it = delayed_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& r : due)
        if (GameObject* o = r.get()) markDestroyed(*o);
    // Free removed components and destroyed objects.
    if (removedDirty_) {
        removedDirty_ = false;
        for (auto& [ptr, obj] : objects_)
            std::erase_if(obj->components_, [](const std::unique_ptr<Component>& c) { return c->removed_; });
    }
    auto dead = std::move(graveyard_);
    graveyard_.clear();
    // Children were marked before their parents, so they are also freed first.
    for (GameObject* o : dead) release(*o);
}

}  // namespace eng
