#pragma once
// Weak handles. An object or component that can outlive a reference to it is observed
// through one of these: it reads as gone (nullptr) once its target is destroyed or its
// scene has ended, instead of dangling.
#include <memory>

namespace eng {

class GameObject;
class Component;

/// Shared liveness token: owned by the target, observed by handles.
struct AliveToken {
    bool alive = true;
};

/// Weak handle to a GameObject.
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(GameObject* obj);  // NOLINT: implicit from a live object is the common case
    [[nodiscard]] GameObject* get() const;
    GameObject* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const ObjectRef& o) const { return get() == o.get(); }

private:
    GameObject* obj_ = nullptr;
    std::weak_ptr<AliveToken> token_;
};

/// Weak handle to a component of type T (or a base/interface of it).
template <class T>
class Weak {
public:
    Weak() = default;
    Weak(T* target, std::weak_ptr<AliveToken> token) : ptr_(target), token_(std::move(token)) {}
    [[nodiscard]] T* get() const {
        auto t = token_.lock();
        return (t && t->alive) ? ptr_ : nullptr;
    }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        ptr_ = nullptr;
        token_.reset();
    }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<AliveToken> token_;
};

}  // namespace eng
