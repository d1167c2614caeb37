#pragma once
// GameObject: a named, tagged node of a scene with a Transform and components.
#include <memory>
#include <string>
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/ObjectRef.h"
#include "engine/core/Transform.h"

namespace eng {

class Scene;

class GameObject {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    /// Physics layer, 0 to 31: two layers set apart by PhysicsWorld::ignoreLayerCollision
    /// never pair (read when the object's body or collider enters the simulation).
    int layer = 0;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    /// The scene the object lives in; nullptr for a template's objects.
    Scene* scene() const { return scene_; }

    bool activeSelf() const { return active_; }
    /// Active and every ancestor active.
    bool activeInHierarchy() const;
    void setActive(bool active);
    /// True once destroyed (immediately or at the end of the frame that asked for it).
    bool destroyed() const { return destroyed_; }

    /// Adds a component and returns it. A component added to a live scene object gets
    /// Start before its first Update.
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    Component& attach(std::unique_ptr<Component> c);
    /// Removes a component: it gets no further calls; its memory goes at the end of the frame.
    void removeComponent(Component& c);

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (!c->removed_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->removed_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    /// This object, then its descendants depth-first. Inactive objects are skipped
    /// unless includeInactive.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        return findInChildren<T>(includeInactive);
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    /// This object, then its ancestors.
    template <class T>
    T* getComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (auto* c = t->gameObject().getComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    ObjectRef ref() { return ObjectRef(this); }
    std::weak_ptr<AliveToken> aliveToken() const { return alive_; }

private:
    friend class Scene;
    friend class Transform;
    friend class ObjectRef;
    template <class T>
    T* findInChildren(bool includeInactive) const {
        if (!includeInactive && !active_) return nullptr;
        if (auto* c = getComponent<T>()) return c;
        for (Transform* ch : transform_.children())
            if (auto* c = ch->gameObject().template findInChildren<T>(includeInactive)) return c;
        return nullptr;
    }
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !active_) return;
        for (auto* c : getComponents<T>()) out.push_back(c);
        for (Transform* ch : transform_.children())
            ch->gameObject().template collectInChildren<T>(out, includeInactive);
    }

    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    Scene* scene_ = nullptr;
    bool active_ = true;
    bool destroyed_ = false;
    std::shared_ptr<AliveToken> alive_ = std::make_shared<AliveToken>();
};

inline Transform& Component::transform() const {
    return owner_->transform();
}
template <class T>
T* Component::getComponent() const {
    return owner_->getComponent<T>();
}
template <class T>
T* Component::getComponentInChildren() const {
    return owner_->getComponentInChildren<T>();
}
template <class T>
T* Component::getComponentInParent() const {
    return owner_->getComponentInParent<T>();
}

}  // namespace eng
