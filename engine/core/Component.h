#pragma once
// Component: behaviour or data attached to a GameObject. The engine calls the hooks:
// Start once before the first Update, Update every frame, and the physics enter events.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>
#include "engine/core/Coroutine.h"
#include "engine/core/ObjectRef.h"

namespace eng {

class GameObject;
class Transform;
class Scene;
class Sequence;
class CloneMap;

class Component {
public:
    Component();
    virtual ~Component();
    Component(const Component& other);  // copies field values, not ownership
    Component& operator=(const Component&) = delete;

    virtual void Start() {}
    virtual void Update() {}
    /// False for a type with no Update of its own (ComponentOf tells): the scene's update pass
    /// leaves it out.
    [[nodiscard]] virtual bool hasUpdate() const { return true; }
    virtual void OnTriggerEnter(GameObject& /*other*/) {}
    virtual void OnCollisionEnter(GameObject& /*other*/) {}
    /// The app is about to end (a closed window, a signal, the end of a bounded run): called
    /// once on the components of the active scene's active objects (Engine::notifyQuit).
    virtual void OnApplicationQuit() {}
    /// Called after a template is instantiated, so references into the template can be
    /// pointed at the matching objects and components of the copy.
    virtual void remapReferences(const CloneMap& /*map*/) {}
    /// Deep copy with this component's field values. Implemented by `ComponentOf<T>`.
    [[nodiscard]] virtual std::unique_ptr<Component> clone() const = 0;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Scene* scene() const;

    template <class T>
    T* getComponent() const;
    template <class T>
    T* getComponentInChildren() const;
    template <class T>
    T* getComponentInParent() const;

    /// Starts a timed sequence owned by this component (it runs at once up to its first wait).
    void startSequence(Sequence seq);
    /// Stops every sequence of this component; a stopped sequence never resumes.
    void stopAllSequences();

    /// Enabled components receive Update (and a collider, renderer or widget takes part);
    /// a disabled one still receives nothing else.
    [[nodiscard]] bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }

    bool started() const { return started_; }
    bool removed() const { return removed_; }

    template <class T>
    Weak<T> weak(T* self) const {
        return Weak<T>(self, alive_);
    }
    std::weak_ptr<AliveToken> aliveToken() const { return alive_; }

private:
    friend class GameObject;
    friend class Scene;
    friend class Engine;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool started_ = false;
    bool removed_ = false;
    bool inSequenceList_ = false;
    std::shared_ptr<AliveToken> alive_;
    std::vector<std::shared_ptr<struct SequenceState>> sequences_;
};

/// CRTP helper that gives a component type its clone().
template <class Derived, class Base = Component>
class ComponentOf : public Base {
public:
    using Base::Base;
    [[nodiscard]] std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    [[nodiscard]] bool hasUpdate() const override {
        return !std::is_same_v<decltype(&Derived::Update), void (Component::*)()>;
    }
    Weak<Derived> weakSelf() const {
        return Weak<Derived>(const_cast<Derived*>(static_cast<const Derived*>(this)), this->aliveToken());
    }
};

}  // namespace eng
