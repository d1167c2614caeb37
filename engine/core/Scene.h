#pragma once
// Scene: owns its objects; tag searches, instantiation of templates, destruction.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#include "engine/core/GameObject.h"

namespace eng {

class Engine;
class Camera;

/// Maps the objects and components of a template to those of its copy, for
/// `Component::remapReferences`.
class CloneMap {
public:
    GameObject* object(const GameObject* original) const;
    Component* component(const Component* original) const;
    template <class T>
    T* remap(T* original) const {
        if (!original) return nullptr;
        if constexpr (std::is_base_of_v<GameObject, T>)
            return object(original);
        else if constexpr (std::is_base_of_v<Component, T>) {
            Component* c = component(original);
            return c ? static_cast<T*>(c) : original;
        }
        return original;
    }
    /// A reference into the template becomes the matching one of the copy; any other
    /// reference (to the scene, to another template) is kept.
    template <class T>
    void apply(T*& ref) const {
        if (ref) {
            if constexpr (std::is_base_of_v<GameObject, T>) {
                if (auto* o = object(ref)) ref = o;
            } else if (auto* c = component(ref)) {
                ref = static_cast<T*>(c);
            }
        }
    }
    std::unordered_map<const GameObject*, GameObject*> objects;
    std::unordered_map<const Component*, Component*> components;
};

/// An object tree kept outside any scene (a prefab). `Scene::instantiate` deep-copies it
/// with every component's field values.
class Template {
public:
    explicit Template(std::string rootName = "Template");
    ~Template();
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;
    GameObject& root() { return *root_; }
    const GameObject& root() const { return *root_; }
    /// Creates an object in the template under `parent` (the root when nullptr).
    GameObject& create(std::string name, GameObject* parent = nullptr);

private:
    std::vector<std::unique_ptr<GameObject>> objects_;
    GameObject* root_;
};
using TemplateRef = std::shared_ptr<Template>;

class Scene {
public:
    Scene(std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] int buildIndex() const { return buildIndex_; }

    /// Creates an active object at the top level or under `parent`.
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    /// Copies a template at a world position and rotation, under `parent` (top level when
    /// nullptr). The copy keeps the template's local scale.
    GameObject& instantiate(const Template& t, const Vec3& position, const Quat& rotation, Transform* parent = nullptr);
    /// Copies a template at its own root placement.
    GameObject& instantiate(const Template& t, Transform* parent = nullptr);

    /// First active object with the tag, in hierarchy order; nullptr if none.
    [[nodiscard]] GameObject* findWithTag(std::string_view tag) const;
    /// Every active object with the tag, in hierarchy order.
    [[nodiscard]] std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag) const;
    [[nodiscard]] bool anyWithTag(std::string_view tag) const { return findWithTag(tag) != nullptr; }
    /// First object (active or not) with this name, in hierarchy order.
    [[nodiscard]] GameObject* find(std::string_view name) const;

    /// Destroys the object and its descendants at the end of the current frame.
    void destroy(GameObject& obj);
    /// Destroys the object after `seconds` of game time (at the end of that frame).
    void destroy(GameObject& obj, double seconds);
    /// Destroys at once: handles read as gone now; memory is released at the end of the frame.
    void destroyImmediate(GameObject& obj);

    [[nodiscard]] const std::vector<Transform*>& roots() const { return roots_; }
    /// Visits every object depth-first in hierarchy order (inactive ones too).
    void forEachObject(const std::function<void(GameObject&)>& fn) const;
    [[nodiscard]] std::size_t objectCount() const { return objects_.size(); }

    /// The main camera (the first Camera component made main); nullptr when none.
    [[nodiscard]] Camera* mainCamera() const;
    void setMainCamera(Camera* cam);

    /// Per-scene systems (physics world, renderer caches) kept with the scene and ended with it.
    struct System {
        virtual ~System() = default;
        virtual void fixedStep(Scene&, float /*dt*/) {}
        /// The scene's builder has made its content (before the scene's first frame).
        virtual void onSceneBuilt(Scene&) {}
        virtual void onObjectDestroyed(GameObject&) {}
        /// A component was attached to an object of this scene (including by instantiate).
        virtual void onComponentAdded(Component&) {}
        /// A component was removed (it gets no further calls).
        virtual void onComponentRemoved(Component&) {}
    };
    template <class S>
    [[nodiscard]] S* system() const {
        for (auto& s : systems_)
            if (auto* p = dynamic_cast<S*>(s.get())) return p;
        return nullptr;
    }
    template <class S, class... A>
    S& addSystem(A&&... a) {
        systems_.push_back(std::make_unique<S>(std::forward<A>(a)...));
        return static_cast<S&>(*systems_.back());
    }
    const std::vector<std::unique_ptr<System>>& systems() const { return systems_; }

    /// True once the first start pass ran: before it, the scene is not ready to be drawn.
    [[nodiscard]] bool hasStarted() const { return hasStarted_; }

    // Frame phases, driven by Engine.
    void startPending();
    void updateAll();
    void stepSequences(double now);
    void endOfFrame(double now);
    /// Components of active objects, in hierarchy order, gathered for one phase.
    void gatherActive(std::vector<Component*>& out) const;

private:
    friend class GameObject;
    friend class Transform;
    friend class Component;
    void adopt(std::unique_ptr<GameObject> obj, GameObject* parent);
    void markDestroyed(GameObject& obj);
    void notifyAdded(GameObject& obj);
    void release(GameObject& obj);
    std::string name_;
    int buildIndex_;
    std::unordered_map<GameObject*, std::unique_ptr<GameObject>> objects_;
    std::vector<Transform*> roots_;
    std::vector<std::pair<double, ObjectRef>> delayed_;
    std::vector<ObjectRef> endOfFrame_;
    std::vector<GameObject*> graveyard_;
    Weak<Camera> mainCamera_;
    std::vector<std::unique_ptr<System>> systems_;
    std::vector<Component*> scratch_;
    /// Components with an Update of their own, in hierarchy order, as of the last change to
    /// the hierarchy or its components (updatersDirty_ says one happened since).
    std::vector<Component*> updaters_;
    bool updatersDirty_ = true;
    std::vector<Weak<Component>> sequenceOwners_;
    bool startDirty_ = true;     // some component may be waiting for its Start
    bool removedDirty_ = false;  // some component was removed this frame
    bool hasStarted_ = false;
};

}  // namespace eng
